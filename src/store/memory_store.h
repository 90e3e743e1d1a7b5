// The store in memory, for tests and fuzzing: thousands of games a second,
// nothing left on disk, and every file operation in reach of a test. It
// keeps, beside what is written, what would survive a power cut (file data
// once synced, names once their folder is synced), so that a test can stop
// a game dead after any operation and go on from either image.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/store.h"

namespace tickerhouse {

class MemoryStore : public Store {
 public:
  MemoryStore() = default;
  MemoryStore(const MemoryStore&) = delete;
  MemoryStore& operator=(const MemoryStore&) = delete;

  // --- Setting the scene (each such file counts as already on disk) ---
  // A regular file holding `bytes`.
  void Put(const std::string& path, std::string_view bytes);
  // The bytes of the regular file at `path`, made empty if there was none.
  std::string& Bytes(const std::string& path);
  // A folder, a symbolic link, or something else (a pipe, a device).
  void MakeFolder(const std::string& path);
  void MakeLink(const std::string& path, const std::string& target);
  void MakeSpecial(const std::string& path);
  // The owner of what stands at `path` (a link itself, not its target).
  void SetOwner(const std::string& path, std::uint32_t owner);

  // --- Looking ---
  // The bytes of the regular file at `path` (links followed), or null.
  const std::string* Find(const std::string& path) const;
  // How many names there are, and which (sorted).
  std::size_t Count() const { return names_.size(); }
  std::vector<std::string> Paths() const;
  // Whether the lock of `path` is held.
  bool Locked(const std::string& path) const;

  // --- Faults and crashes ---
  // Asked before each operation ("read", "create", "append", "write",
  // "sync", "close", "info", "readlink", "rename", "remove", "syncfolder",
  // "list", "checkfolder", "lock"): an error fails it.
  std::function<Status(std::string_view operation, const std::string& path)> fault;
  // Operations that change files or make them durable, counted from 0.
  long changes = 0;
  // After this many changes the store stops dead: every later operation
  // fails and changes nothing, as if the program had been killed.
  long stopAfter = -1;
  bool Stopped() const { return stopped_; }
  // A store holding what this one held: everything written, or only what
  // had been made durable. Its locks are free (their holder is gone).
  std::unique_ptr<MemoryStore> Image(bool syncedOnly) const;

  // The process and the user this store acts for, and other processes
  // taken to be running.
  long processId = 1000;
  std::uint32_t userId = 1000;
  std::vector<long> running;

  Status OpenForReading(const std::string& path, std::unique_ptr<ReadableFile>* file) override;
  Status CreateNewFile(const std::string& path, int permissions,
                       std::unique_ptr<WritableFile>* file) override;
  Status OpenForAppending(const std::string& path, bool create,
                          std::unique_ptr<WritableFile>* file) override;
  Status Info(const std::string& path, bool followLinks, FileInfo* info) override;
  Status ReadLink(const std::string& path, std::string* target) override;
  void Keep(const std::string&) override {}
  Status Rename(const std::string& from, const std::string& to) override;
  Status Remove(const std::string& path) override;
  Status SyncFolder(const std::string& folder) override;
  Status List(const std::string& folder, std::vector<std::string>* names) override;
  Status CheckFolder(const std::string& folder) override;
  LockResult Lock(const std::string& path, const LockOptions& options,
                  std::unique_ptr<LockedFile>* held) override;
  long ProcessId() override { return processId; }
  std::uint32_t UserId() override { return userId; }
  bool ProcessRuns(long process) override;

  struct Node {
    FileKind kind = FileKind::kRegular;
    std::string data;    // a link's target for a link
    std::string synced;  // what a power cut leaves of the data
    std::uint32_t owner = 0;
    std::uint32_t permissions = 0644;
    std::uint64_t id = 0;
    std::int64_t modified = 0;
  };
  using NodePtr = std::shared_ptr<Node>;

  // For the store's own files: the operation may go ahead.
  Status Allow(std::string_view operation, const std::string& path, bool change);
  void Touch(Node& node) { node.modified = ++clock_; }
  void Unlock(const std::string& path, bool remove);

 private:
  NodePtr Make(const std::string& path, FileKind kind, bool durable);
  // The node a path names, links followed (or not); null when none.
  NodePtr Resolve(const std::string& path, bool followLinks, std::string* at = nullptr) const;
  static std::string FolderKey(const std::string& path);
  bool IsFolder(const std::string& path) const;

  std::map<std::string, NodePtr> names_;
  std::map<std::string, NodePtr> durable_;
  std::vector<std::string> folders_;
  std::vector<std::string> locks_;
  std::uint64_t nextId_ = 1;
  std::int64_t clock_ = 0;
  bool stopped_ = false;
};

}  // namespace tickerhouse
