// Files kept in memory behind the file seam, so that a fuzz target reads and
// writes its record files without touching the disk: thousands of runs a
// second instead of a few hundred, and nothing left behind. Paths are taken
// whole: no links, and a folder is any path that opens with O_DIRECTORY.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "store/record_file.h"

namespace tickerhouse {

class MemoryFiles : public FileOps {
 public:
  // The bytes of the file at `path`, made empty if there was none.
  std::string& Bytes(std::string_view path) {
    File* file = FindFile(path);
    return file != nullptr ? file->bytes : Make(path).bytes;
  }
  // The bytes of the file at `path`, or null.
  const std::string* Find(std::string_view path) {
    const File* file = FindFile(path);
    return file != nullptr ? &file->bytes : nullptr;
  }
  // How many files there are.
  std::size_t Count() const {
    return static_cast<std::size_t>(
        std::count_if(files_.begin(), files_.end(), [](const File& f) { return f.exists; }));
  }

  int Open(const char* path, int flags, int) override {
    if ((flags & O_DIRECTORY) != 0) return Add(path, true);
    File* file = FindFile(path);
    const bool exists = file != nullptr;
    if ((flags & O_CREAT) != 0 && (flags & O_EXCL) != 0 && exists) return Fail(EEXIST);
    if (!exists && (flags & O_CREAT) == 0) return Fail(ENOENT);
    if (!exists) file = &Make(path);
    if ((flags & O_TRUNC) != 0) file->bytes.clear();
    return Add(path, false);
  }
  long Read(int fd, void* data, unsigned long size) override {
    Handle* h = FindHandle(fd);
    if (h == nullptr || h->folder) return Fail(EBADF);
    const File* file = FindFile(h->path);
    if (file == nullptr) return 0;  // removed while open: nothing more to read
    const std::string& bytes = file->bytes;
    if (h->at >= bytes.size()) return 0;
    const std::size_t n = std::min<std::size_t>(size, bytes.size() - h->at);
    std::memcpy(data, bytes.data() + h->at, n);
    h->at += n;
    return static_cast<long>(n);
  }
  long Write(int fd, const void* data, unsigned long size) override {
    Handle* h = FindHandle(fd);
    if (h == nullptr || h->folder) return Fail(EBADF);
    // Written after a remove: the bytes go to a file under the name again.
    Bytes(h->path).append(static_cast<const char*>(data), size);
    return static_cast<long>(size);
  }
  int Fstat(int fd, struct stat* info) override {
    Handle* h = FindHandle(fd);
    if (h == nullptr) return Fail(EBADF);
    const File* file = FindFile(h->path);
    return Describe(h->folder, file == nullptr ? 0 : file->bytes.size(), info);
  }
  int Fchmod(int fd, mode_t) override { return FindHandle(fd) != nullptr ? 0 : Fail(EBADF); }
  int Fsync(int fd) override { return FindHandle(fd) != nullptr ? 0 : Fail(EBADF); }
  int Close(int fd) override {
    Handle* h = FindHandle(fd);
    if (h == nullptr) return Fail(EBADF);
    h->open = false;
    return 0;
  }
  int Flock(int fd, int) override { return FindHandle(fd) != nullptr ? 0 : Fail(EBADF); }
  int Stat(const char* path, struct stat* info) override {
    const File* file = FindFile(path);
    if (file == nullptr) return Fail(ENOENT);
    return Describe(false, file->bytes.size(), info);
  }
  long Readlink(const char* path, char*, unsigned long) override {
    return Fail(FindFile(path) != nullptr ? EINVAL : ENOENT);
  }
  int Rename(const char* from, const char* to) override {
    File* file = FindFile(from);
    if (file == nullptr) return Fail(ENOENT);
    if (std::string_view(from) == to) return 0;
    File* old = FindFile(to);
    if (old != nullptr) {
      // The old bytes' buffer stays with the place left free.
      old->bytes.swap(file->bytes);
      file->exists = false;
    } else {
      file->path.assign(to);
    }
    return 0;
  }
  int Unlink(const char* path) override {
    File* file = FindFile(path);
    if (file == nullptr) return Fail(ENOENT);
    file->exists = false;
    return 0;
  }
  std::vector<std::string> List(const char* folder) override {
    const std::string prefix = std::string(folder) + "/";
    std::vector<std::string> names;
    for (const File& file : files_) {
      if (file.exists && file.path.compare(0, prefix.size(), prefix) == 0) {
        names.push_back(file.path.substr(prefix.size()));
      }
    }
    return names;
  }

 private:
  // A few files at most, looked up by their whole path. A removed file's
  // place, name and buffer serve the next file made, so that a save that
  // replaces a file allocates nothing once the places exist.
  struct File {
    std::string path;
    std::string bytes;
    bool exists = false;
  };
  // Descriptor kFirstFd + i; a closed one's place is taken again.
  struct Handle {
    std::string path;
    std::size_t at = 0;
    bool folder = false;
    bool open = false;
  };
  static constexpr int kFirstFd = 3;
  static int Fail(int error) {
    errno = error;
    return -1;
  }
  static int Describe(bool folder, std::size_t size, struct stat* info) {
    *info = {};
    info->st_mode = folder ? (S_IFDIR | 0755) : (S_IFREG | 0644);
    info->st_size = static_cast<off_t>(size);
    return 0;
  }
  File* FindFile(std::string_view path) {
    for (File& file : files_) {
      if (file.exists && file.path == path) return &file;
    }
    return nullptr;
  }
  File& Make(std::string_view path) {
    auto free = std::find_if(files_.begin(), files_.end(), [](const File& f) { return !f.exists; });
    File& file = free != files_.end() ? *free : files_.emplace_back();
    file.path.assign(path);
    file.bytes.clear();
    file.exists = true;
    return file;
  }
  int Add(const char* path, bool folder) {
    std::size_t i = 0;
    while (i < handles_.size() && handles_[i].open) ++i;
    if (i == handles_.size()) handles_.emplace_back();
    Handle& h = handles_[i];
    h.path.assign(path);
    h.at = 0;
    h.folder = folder;
    h.open = true;
    return kFirstFd + static_cast<int>(i);
  }
  Handle* FindHandle(int fd) {
    const std::size_t i = static_cast<std::size_t>(fd - kFirstFd);
    if (fd < kFirstFd || i >= handles_.size() || !handles_[i].open) return nullptr;
    return &handles_[i];
  }
  std::vector<File> files_;
  std::vector<Handle> handles_;
};

}  // namespace tickerhouse
