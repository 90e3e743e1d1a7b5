// A store that passes every operation to another (the machine's files by
// default), with faults put in by name: `fault` is asked before each
// operation ("open", "read", "create", "append", "write", "sync", "close",
// "info", "readlink", "rename", "remove", "syncfolder", "list",
// "checkfolder", "lock") and an error fails it; it may also act (damage a
// file, raise a signal, throw) before the operation goes ahead.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/real_store.h"
#include "store/store.h"

namespace tickerhouse {

// Operations on a path, apart from Keep, ask `fault` under their own name with the caller's path,
// and on OK go on to the wrapped store with the path put through `mapPath`. Opened files come back
// wrapped in Readable or Writable, which keep a reference to this store and the caller's path. A
// fault set after the open therefore still strikes later reads and writes, and the store must
// outlive the files it hands out.
class FaultyStore : public Store {
 public:
  using Fault = std::function<Status(std::string_view operation, const std::string& path)>;
  FaultyStore() : base_(own_) {}
  explicit FaultyStore(Store& base) : base_(base) {}
  // A copy of a default-made store would still refer to the first one's own_, and open files refer
  // to one particular store.
  FaultyStore(const FaultyStore&) = delete;
  FaultyStore& operator=(const FaultyStore&) = delete;

  // While empty, nothing fails. It is given the path as the caller wrote it, before `mapPath`
  // changes it.
  Fault fault;
  // Every operation `operation` fails with this reason.
  void Fail(std::string operation, std::string reason) {
    // The strings are captured by value because the fault outlives this call. Setting it replaces
    // any earlier fault: after Fail("rename", ...) and then Fail("sync", ...), renames work again.
    fault = [operation, reason](std::string_view op, const std::string&) {
      return op == operation ? Status::Error(reason) : Status::OK();
    };
  }
  // Appends go a byte at a time.
  bool trickle = false;
  // The path each operation is given is this one's result (a folder moved).
  std::function<std::string(const std::string&)> mapPath;
  // Changes what Info tells.
  std::function<void(const std::string& path, bool followLinks, FileInfo*)> alterInfo;

  Status OpenForReading(const std::string& path, std::unique_ptr<ReadableFile>* file) override {
    if (Status f = Ask("open", path); !f.ok()) return f;
    std::unique_ptr<ReadableFile> base;
    Status s = base_.OpenForReading(Map(path), &base);
    // The wrapper gets the unmapped path, so "read" faults see the same path as "open" did. On
    // failure *file is left as it was.
    if (s.ok()) *file = std::make_unique<Readable>(*this, path, std::move(base));
    return s;
  }
  Status CreateNewFile(const std::string& path, int permissions,
                       std::unique_ptr<WritableFile>* file) override {
    if (Status f = Ask("create", path); !f.ok()) return f;
    std::unique_ptr<WritableFile> base;
    Status s = base_.CreateNewFile(Map(path), permissions, &base);
    if (s.ok()) *file = std::make_unique<Writable>(*this, path, std::move(base));
    return s;
  }
  Status OpenForAppending(const std::string& path, bool create,
                          std::unique_ptr<WritableFile>* file) override {
    // "append" names only the opening; the bytes appended later ask as "write".
    if (Status f = Ask("append", path); !f.ok()) return f;
    std::unique_ptr<WritableFile> base;
    Status s = base_.OpenForAppending(Map(path), create, &base);
    if (s.ok()) *file = std::make_unique<Writable>(*this, path, std::move(base));
    return s;
  }
  Status Info(const std::string& path, bool followLinks, FileInfo* info) override {
    if (Status f = Ask("info", path); !f.ok()) return f;
    Status s = base_.Info(Map(path), followLinks, info);
    // Runs only on a successful result and edits it in place, so it cannot turn a failure into an
    // answer.
    if (s.ok() && alterInfo) alterInfo(path, followLinks, info);
    return s;
  }
  Status ReadLink(const std::string& path, std::string* target) override {
    if (Status f = Ask("readlink", path); !f.ok()) return f;
    return base_.ReadLink(Map(path), target);
  }
  // There is no Status to return, so no fault is asked for; the path is still mapped.
  void Keep(const std::string& path) override { base_.Keep(Map(path)); }
  Status Rename(const std::string& from, const std::string& to) override {
    // Asked once, with the source path only: a fault that picks by path has to match `from`, not
    // `to`. Both paths are mapped.
    if (Status f = Ask("rename", from); !f.ok()) return f;
    return base_.Rename(Map(from), Map(to));
  }
  Status Remove(const std::string& path) override {
    if (Status f = Ask("remove", path); !f.ok()) return f;
    return base_.Remove(Map(path));
  }
  Status SyncFolder(const std::string& folder) override {
    if (Status f = Ask("syncfolder", folder); !f.ok()) return f;
    return base_.SyncFolder(Map(folder));
  }
  Status List(const std::string& folder, std::vector<std::string>* names) override {
    if (Status f = Ask("list", folder); !f.ok()) return f;
    return base_.List(Map(folder), names);
  }
  Status CheckFolder(const std::string& folder) override {
    if (Status f = Ask("checkfolder", folder); !f.ok()) return f;
    return base_.CheckFolder(Map(folder));
  }
  LockResult Lock(const std::string& path, const LockOptions& options,
                  std::unique_ptr<LockedFile>* held) override {
    // A LockResult has no room for a reason, so the fault's words are dropped and the caller sees
    // only kNoLock, with `held` untouched.
    if (!Ask("lock", path).ok()) return LockResult::kNoLock;
    return base_.Lock(Map(path), options, held);
  }
  long ProcessId() override { return base_.ProcessId(); }
  std::uint32_t UserId() override { return base_.UserId(); }
  bool ProcessRuns(long process) override { return base_.ProcessRuns(process); }

 private:
  // The test for an empty function is needed because calling an empty std::function throws.
  Status Ask(std::string_view operation, const std::string& path) {
    return fault ? fault(operation, path) : Status::OK();
  }
  std::string Map(const std::string& path) const { return mapPath ? mapPath(path) : path; }

  class Readable : public ReadableFile {
   public:
    Readable(FaultyStore& store, std::string path, std::unique_ptr<ReadableFile> base)
        : store_(store), path_(std::move(path)), base_(std::move(base)) {}
    Status Read(char* data, std::size_t size, std::size_t* got) override {
      *got = 0;
      // The count is already 0 here, so a read failed by a fault reports no bytes.
      if (Status f = store_.Ask("read", path_); !f.ok()) return f;
      return base_->Read(data, size, got);
    }

   private:
    FaultyStore& store_;
    std::string path_;
    std::unique_ptr<ReadableFile> base_;
  };

  class Writable : public WritableFile {
   public:
    Writable(FaultyStore& store, std::string path, std::unique_ptr<WritableFile> base)
        : store_(store), path_(std::move(path)), base_(std::move(base)) {}
    Status Append(std::string_view data) override {
      if (Status f = store_.Ask("write", path_); !f.ok()) return f;
      // The fault is asked once for the whole append, not once a byte: with `trickle`, "abc" asks
      // "write" once and then makes three appends to the base file.
      if (!store_.trickle) return base_->Append(data);
      for (char ch : data) {
        // Stops at the first failure, which leaves the bytes before it written, as a partly
        // completed write would.
        if (Status s = base_->Append(std::string_view(&ch, 1)); !s.ok()) return s;
      }
      return Status::OK();
    }
    Status Sync() override {
      if (Status f = store_.Ask("sync", path_); !f.ok()) return f;
      return base_->Sync();
    }
    Status Close() override {
      // The file is closed either way, as with a real close that fails.
      const Status closed = base_->Close();
      // A fault's error takes the place of the base file's own result, which is returned only when
      // the fault gives OK.
      if (Status f = store_.Ask("close", path_); !f.ok()) return f;
      return closed;
    }

   private:
    FaultyStore& store_;
    std::string path_;
    std::unique_ptr<WritableFile> base_;
  };

  // Must stay declared before base_: members are constructed in this order, and the default
  // constructor binds base_ to this one.
  RealStore own_;
  Store& base_;
};

}  // namespace tickerhouse
