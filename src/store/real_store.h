// The store on the machine's files (POSIX). The files it creates are kept in
// the signal-safe list of store/temporaries until they are renamed or
// removed, so that an ending signal leaves none behind.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "store/store.h"

namespace tickerhouse {

class RealStore : public Store {
 public:
  RealStore() = default;
  ~RealStore() override;
  RealStore(const RealStore&) = delete;
  RealStore& operator=(const RealStore&) = delete;

  Status OpenForReading(const std::string& path, std::unique_ptr<ReadableFile>* file) override;
  Status CreateNewFile(const std::string& path, int permissions,
                       std::unique_ptr<WritableFile>* file) override;
  Status OpenForAppending(const std::string& path, bool create,
                          std::unique_ptr<WritableFile>* file) override;
  Status Info(const std::string& path, bool followLinks, FileInfo* info) override;
  Status ReadLink(const std::string& path, std::string* target) override;
  void Keep(const std::string& path) override { Unwatch(path); }
  Status Rename(const std::string& from, const std::string& to) override;
  Status Remove(const std::string& path) override;
  Status SyncFolder(const std::string& folder) override;
  Status List(const std::string& folder, std::vector<std::string>* names) override;
  Status CheckFolder(const std::string& folder) override;
  LockResult Lock(const std::string& path, const LockOptions& options,
                  std::unique_ptr<LockedFile>* held) override;
  long ProcessId() override;
  std::uint32_t UserId() override;
  bool ProcessRuns(long process) override;

 private:
  void Unwatch(const std::string& path);
  // The files made here and not yet renamed or removed, with their tickets
  // in the signal handlers' list.
  std::vector<std::pair<std::string, int>> watched_;
};

}  // namespace tickerhouse
