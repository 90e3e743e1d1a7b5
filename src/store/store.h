// The one seam for every file the game touches: the record files, the saves
// and their index files, the locks and the screen log. A real store works on
// the machine's files; a store in memory (tests, fuzzing) keeps them in the
// process. Everything above this talks to a Store and a FileInfo, never to
// the system. Paths are the system's: a folder and a name joined by
// FolderFile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace tickerhouse {

enum class FileKind { kRegular, kFolder, kLink, kOther };

// What a file is, in place of the system's stat record.
struct FileInfo {
  FileKind kind = FileKind::kOther;
  std::uint64_t size = 0;
  std::int64_t modifiedNanoseconds = 0;
  std::uint32_t owner = 0;        // user id
  std::uint32_t permissions = 0;  // the 0777 bits
  // Two names of one file have the same device and node.
  std::uint64_t device = 0;
  std::uint64_t node = 0;
};

// A file open for reading from its start.
class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  // Up to `size` bytes into `data`; *got is 0 at the end.
  virtual Status Read(char* data, std::size_t size, std::size_t* got) = 0;
};

// A file open for writing at its end.
class WritableFile {
 public:
  // Closes the file if Close was not called (a failure is then unseen).
  virtual ~WritableFile() = default;
  // All of `data`, or an error.
  virtual Status Append(std::string_view data) = 0;
  // Once OK, what was appended survives a power cut.
  virtual Status Sync() = 0;
  virtual Status Close() = 0;
};

// A lock held for as long as this object lives.
class LockedFile {
 public:
  virtual ~LockedFile() = default;
};

enum class LockResult {
  kHeld,    // the lock is now held
  kBusy,    // another holder has it (only when not waiting)
  kNoLock,  // no lock can be had here (a read-only folder, say)
};

// How a lock is taken.
struct LockOptions {
  // Wait until the holder lets go, or give kBusy at once.
  bool wait = true;
  // How long a wait lasts before it gives kBusy; below 0, for ever.
  double waitSeconds = -1;
  // The lock file is made when there is none (a folder is locked as it
  // stands, and never made).
  bool create = true;
  // Whether the lock file may be a symbolic link (to be followed).
  bool followLinks = false;
  // The lock file is removed as the lock is let go (and by an ending
  // signal while it is held), so that no lasting file is left behind.
  bool removeAfter = true;
};

class Store {
 public:
  virtual ~Store() = default;

  // A regular file, to be read: anything else (a folder, a pipe, a device)
  // is an error "not a plain file", and never blocks.
  virtual Status OpenForReading(const std::string& path, std::unique_ptr<ReadableFile>* file) = 0;
  // A file that must not exist yet (a link in its place is not followed),
  // with these permission bits (-1: the usual ones). Until it is renamed or
  // removed through the store, an ending signal removes it.
  virtual Status CreateNewFile(const std::string& path, int permissions,
                               std::unique_ptr<WritableFile>* file) = 0;
  // A file to append to; made when `create` and there is none.
  virtual Status OpenForAppending(const std::string& path, bool create,
                                  std::unique_ptr<WritableFile>* file) = 0;
  // What stands at `path`: the link itself, or what it leads to.
  virtual Status Info(const std::string& path, bool followLinks, FileInfo* info) = 0;
  // The target of a symbolic link; an error when `path` is none.
  virtual Status ReadLink(const std::string& path, std::string* target) = 0;
  // A file made by CreateNewFile that an ending signal must no longer remove
  // (a journal names it now).
  virtual void Keep(const std::string& path) = 0;
  // Puts `from` in the place of `to` at once.
  virtual Status Rename(const std::string& from, const std::string& to) = 0;
  virtual Status Remove(const std::string& path) = 0;
  // Once OK, the folder's names (renames, removals) survive a power cut.
  virtual Status SyncFolder(const std::string& folder) = 0;
  // The names in a folder, "." and ".." left out.
  virtual Status List(const std::string& folder, std::vector<std::string>* names) = 0;
  // Whether the folder exists, is a folder, and this program (by its
  // effective ids) may make and remove files in it.
  virtual Status CheckFolder(const std::string& folder) = 0;
  // The advisory lock of the file at `path` (made if there is none).
  virtual LockResult Lock(const std::string& path, const LockOptions& options,
                          std::unique_ptr<LockedFile>* held) = 0;

  // This program's process and user, and whether another process still
  // runs (so that its temporary files are not taken for dead ones).
  virtual long ProcessId() = 0;
  virtual std::uint32_t UserId() = 0;
  virtual bool ProcessRuns(long process) = 0;
};

// A file of the folder ("" is the current folder).
std::string FolderFile(const std::string& folder, const std::string& name);
// The folder a path stands in ("." for a bare name).
std::string FolderOf(const std::string& path);

}  // namespace tickerhouse
