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
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "console/record_file.h"

class MemoryFiles : public FileOps {
 public:
  // path -> bytes; looked up by the path as given, with no copy of it.
  std::map<std::string, std::string, std::less<>> files;

  int Open(const char* path, int flags, int) override {
    if ((flags & O_DIRECTORY) != 0) return Add(path, true);
    auto file = files.find(std::string_view(path));
    const bool exists = file != files.end();
    if ((flags & O_CREAT) != 0 && (flags & O_EXCL) != 0 && exists) return Fail(EEXIST);
    if (!exists && (flags & O_CREAT) == 0) return Fail(ENOENT);
    if (!exists) file = Make(path);
    if ((flags & O_TRUNC) != 0) file->second.clear();
    return Add(path, false);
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
    auto file = files.find(h->path);
    // Written after a remove: the bytes go to a file under the name again.
    if (file == files.end()) file = Make(h->path.c_str());
    file->second.append(static_cast<const char*>(data), size);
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
  int Close(int fd) override {
    Handle* h = Find(fd);
    if (h == nullptr) return Fail(EBADF);
    h->open = false;
    return 0;
  }
  int Flock(int fd, int) override { return Find(fd) != nullptr ? 0 : Fail(EBADF); }
  int Stat(const char* path, struct stat* info) override {
    const auto file = files.find(std::string_view(path));
    if (file == files.end()) return Fail(ENOENT);
    return Describe(false, file->second.size(), info);
  }
  long Readlink(const char* path, char*, unsigned long) override {
    return Fail(files.count(std::string_view(path)) != 0 ? EINVAL : ENOENT);
  }
  int Rename(const char* from, const char* to) override {
    auto file = files.find(std::string_view(from));
    if (file == files.end()) return Fail(ENOENT);
    if (std::string_view(from) == to) return 0;
    auto node = files.extract(file);
    const auto old = files.find(std::string_view(to));
    if (old != files.end()) {
      old->second.swap(node.mapped());
      spare_ = std::move(node);
    } else {
      node.key() = to;
      files.insert(std::move(node));
    }
    return 0;
  }
  int Unlink(const char* path) override {
    const auto file = files.find(std::string_view(path));
    if (file == files.end()) return Fail(ENOENT);
    spare_ = files.extract(file);
    return 0;
  }
  std::vector<std::string> List(const char* folder) override {
    const std::string prefix = std::string(folder) + "/";
    std::vector<std::string> names;
    for (const auto& [path, bytes] : files) {
      if (path.compare(0, prefix.size(), prefix) == 0) names.push_back(path.substr(prefix.size()));
    }
    return names;
  }

 private:
  // Descriptor kFirstFd + i; a closed one's place is taken again, so a run
  // of opens and closes allocates nothing once the places exist.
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
  Handle* Find(int fd) {
    const std::size_t i = static_cast<std::size_t>(fd - kFirstFd);
    if (fd < kFirstFd || i >= handles_.size() || !handles_[i].open) return nullptr;
    return &handles_[i];
  }
  using Files = decltype(files);
  // A new empty file, in the place of the last one replaced or removed: a
  // save that replaces a file allocates nothing for its name or bytes.
  Files::iterator Make(const char* path) {
    if (spare_.empty()) return files.emplace(path, std::string()).first;
    spare_.key().assign(path);
    spare_.mapped().clear();
    return files.insert(std::move(spare_)).position;
  }
  std::vector<Handle> handles_;
  Files::node_type spare_;
};
