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
#include <map>
#include <string>
#include <vector>

#include "console/record_file.h"

class MemoryFiles : public FileOps {
 public:
  std::map<std::string, std::string> files;  // path -> bytes

  int Open(const char* path, int flags, int) override {
    const bool exists = files.count(path) != 0;
    if ((flags & O_DIRECTORY) != 0) return Add(Handle{path, 0, true});
    if ((flags & O_CREAT) != 0 && (flags & O_EXCL) != 0 && exists) return Fail(EEXIST);
    if (!exists && (flags & O_CREAT) == 0) return Fail(ENOENT);
    if (!exists || (flags & O_TRUNC) != 0) files[path].clear();
    return Add(Handle{path, 0, false});
  }
  long Read(int fd, void* data, unsigned long size) override {
    Handle* h = Find(fd);
    if (h == nullptr || h->folder) return Fail(EBADF);
    const auto file = files.find(h->path);
    if (file == files.end()) return 0;  // removed while open: nothing more to read
    const std::string& bytes = file->second;
    if (h->at >= bytes.size()) return 0;
    const std::size_t n = std::min<std::size_t>(size, bytes.size() - h->at);
    std::memcpy(data, bytes.data() + h->at, n);
    h->at += n;
    return static_cast<long>(n);
  }
  long Write(int fd, const void* data, unsigned long size) override {
    Handle* h = Find(fd);
    if (h == nullptr || h->folder) return Fail(EBADF);
    files[h->path].append(static_cast<const char*>(data), size);
    return static_cast<long>(size);
  }
  int Fstat(int fd, struct stat* info) override {
    Handle* h = Find(fd);
    if (h == nullptr) return Fail(EBADF);
    const auto file = files.find(h->path);
    return Describe(h->folder, file == files.end() ? 0 : file->second.size(), info);
  }
  int Fchmod(int fd, mode_t) override { return Find(fd) != nullptr ? 0 : Fail(EBADF); }
  int Fsync(int fd) override { return Find(fd) != nullptr ? 0 : Fail(EBADF); }
  int Close(int fd) override { return handles_.erase(fd) != 0 ? 0 : Fail(EBADF); }
  int Flock(int fd, int) override { return Find(fd) != nullptr ? 0 : Fail(EBADF); }
  int Stat(const char* path, struct stat* info) override {
    const auto file = files.find(path);
    if (file == files.end()) return Fail(ENOENT);
    return Describe(false, file->second.size(), info);
  }
  long Readlink(const char* path, char*, unsigned long) override {
    return Fail(files.count(path) != 0 ? EINVAL : ENOENT);
  }
  int Rename(const char* from, const char* to) override {
    const auto file = files.find(from);
    if (file == files.end()) return Fail(ENOENT);
    std::string bytes = std::move(file->second);
    files.erase(file);
    files[to] = std::move(bytes);
    return 0;
  }
  int Unlink(const char* path) override { return files.erase(path) != 0 ? 0 : Fail(ENOENT); }
  std::vector<std::string> List(const char* folder) override {
    const std::string prefix = std::string(folder) + "/";
    std::vector<std::string> names;
    for (const auto& [path, bytes] : files) {
      if (path.compare(0, prefix.size(), prefix) == 0) names.push_back(path.substr(prefix.size()));
    }
    return names;
  }

 private:
  struct Handle {
    std::string path;
    std::size_t at;
    bool folder;
  };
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
  int Add(Handle handle) {
    handles_[next_] = std::move(handle);
    return next_++;
  }
  Handle* Find(int fd) {
    const auto h = handles_.find(fd);
    return h == handles_.end() ? nullptr : &h->second;
  }
  std::map<int, Handle> handles_;
  int next_ = 3;
};
