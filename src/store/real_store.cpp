#include "store/real_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "store/temporaries.h"

namespace tickerhouse {

namespace {

// A holder removes its lock file as it lets go, so a file opened just before
// may be gone by the time it is locked; a lock taken without waiting gives
// up after this many such races.
constexpr int kLockAttempts = 20;
// A wait with an end looks again this often.
constexpr long kLockPollNanoseconds = 20'000'000;

Status ErrnoStatus(int error) {
  return Status::Error(std::strerror(error));
}

Status LastError() {
  return ErrnoStatus(errno);
}

FileInfo Describe(const struct stat& st) {
  FileInfo info;
  if (S_ISREG(st.st_mode)) {
    info.kind = FileKind::kRegular;
  } else if (S_ISDIR(st.st_mode)) {
    info.kind = FileKind::kFolder;
  } else if (S_ISLNK(st.st_mode)) {
    info.kind = FileKind::kLink;
  }
  info.size = static_cast<std::uint64_t>(st.st_size);
  info.modifiedNanoseconds = std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec;
  info.owner = st.st_uid;
  info.permissions = st.st_mode & 0777;
  info.device = st.st_dev;
  info.node = st.st_ino;
  return info;
}

class RealReadable : public ReadableFile {
 public:
  explicit RealReadable(int fd) : fd_(fd) {}
  ~RealReadable() override { ::close(fd_); }
  Status Read(char* data, std::size_t size, std::size_t* got) override {
    long n = 0;
    do {
      n = ::read(fd_, data, size);
    } while (n < 0 && errno == EINTR);
    *got = n > 0 ? static_cast<std::size_t>(n) : 0;
    return n < 0 ? LastError() : Status::OK();
  }

 private:
  int fd_;
};

class RealWritable : public WritableFile {
 public:
  explicit RealWritable(int fd) : fd_(fd) {}
  ~RealWritable() override {
    if (fd_ >= 0) ::close(fd_);
  }
  Status Append(std::string_view data) override {
    std::size_t done = 0;
    while (done < data.size()) {
      const long n = ::write(fd_, data.data() + done, data.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return LastError();
      if (n == 0) return ErrnoStatus(ENOSPC);
      done += static_cast<std::size_t>(n);
    }
    return Status::OK();
  }
  Status Sync() override { return ::fsync(fd_) == 0 ? Status::OK() : LastError(); }
  Status Close() override {
    const int closed = ::close(fd_);
    fd_ = -1;
    return closed == 0 ? Status::OK() : LastError();
  }

 private:
  int fd_;
};

class RealLock : public LockedFile {
 public:
  RealLock(int fd, std::string path, bool removeAfter)
      : fd_(fd), path_(std::move(path)), removeAfter_(removeAfter) {
    // An ending signal removes the file while the lock is still held, as
    // letting go does; a game waiting on it then takes a new one.
    if (removeAfter_) ticket_ = WatchTemporaryFile(path_.c_str());
  }
  ~RealLock() override {
    // Removed while still held: a game waiting on this file finds it gone
    // and opens a new one, so no lasting file is left in the folder.
    if (removeAfter_) {
      ::unlink(path_.c_str());
      UnwatchTemporaryFile(ticket_);
    }
    ::close(fd_);  // closing the last descriptor unlocks
  }

 private:
  int fd_;
  std::string path_;
  bool removeAfter_;
  int ticket_ = -1;  // the signal handlers' watch on the file
};

}  // namespace

RealStore::~RealStore() {
  for (const auto& [path, ticket] : watched_) UnwatchTemporaryFile(ticket);
}

void RealStore::Unwatch(const std::string& path) {
  auto it = std::find_if(watched_.begin(), watched_.end(),
                         [&path](const auto& w) { return w.first == path; });
  if (it == watched_.end()) return;
  UnwatchTemporaryFile(it->second);
  watched_.erase(it);
}

Status RealStore::OpenForReading(const std::string& path, std::unique_ptr<ReadableFile>* file) {
  // Without blocking: a pipe in a file's place must not stop the game.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return LastError();
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Status::Error("not a plain file");
  }
  *file = std::make_unique<RealReadable>(fd);
  return Status::OK();
}

Status RealStore::CreateNewFile(const std::string& path, int permissions,
                                std::unique_ptr<WritableFile>* file) {
  // Watched from before it exists, so that no moment leaves it unwatched.
  const int ticket = WatchTemporaryFile(path.c_str());
  // O_EXCL never follows or reuses what someone else left there.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int error = errno;
    UnwatchTemporaryFile(ticket);
    return ErrnoStatus(error);
  }
  if (permissions >= 0 && ::fchmod(fd, static_cast<mode_t>(permissions)) != 0) {
    const int error = errno;
    ::close(fd);
    ::unlink(path.c_str());
    UnwatchTemporaryFile(ticket);
    return ErrnoStatus(error);
  }
  watched_.emplace_back(path, ticket);
  *file = std::make_unique<RealWritable>(fd);
  return Status::OK();
}

Status RealStore::OpenForAppending(const std::string& path, bool create,
                                   std::unique_ptr<WritableFile>* file) {
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | (create ? O_CREAT : 0), 0666);
  if (fd < 0) return LastError();
  *file = std::make_unique<RealWritable>(fd);
  return Status::OK();
}

Status RealStore::Info(const std::string& path, bool followLinks, FileInfo* info) {
  struct stat st {};
  const int got = followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
  if (got != 0) return LastError();
  *info = Describe(st);
  return Status::OK();
}

Status RealStore::ReadLink(const std::string& path, std::string* target) {
  char buffer[4096];
  const long n = ::readlink(path.c_str(), buffer, sizeof buffer);
  if (n < 0) return LastError();
  if (static_cast<std::size_t>(n) >= sizeof buffer) return ErrnoStatus(ENAMETOOLONG);
  target->assign(buffer, static_cast<std::size_t>(n));
  return Status::OK();
}

Status RealStore::Rename(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return LastError();
  Unwatch(from);
  return Status::OK();
}

Status RealStore::Remove(const std::string& path) {
  const int removed = ::unlink(path.c_str());
  const int error = errno;
  Unwatch(path);
  return removed == 0 ? Status::OK() : ErrnoStatus(error);
}

Status RealStore::SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return LastError();
  const int synced = ::fsync(fd);
  const int error = errno;
  ::close(fd);
  return synced == 0 ? Status::OK() : ErrnoStatus(error);
}

Status RealStore::List(const std::string& folder, std::vector<std::string>* names) {
  names->clear();
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return LastError();
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names->push_back(name);
  }
  ::closedir(dir);
  return Status::OK();
}

Status RealStore::CheckFolder(const std::string& folder) {
  const std::string path = folder.empty() ? "." : folder;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return LastError();
  if (!S_ISDIR(st.st_mode)) return ErrnoStatus(ENOTDIR);
  // With the effective ids, which the writes use (a game installed setgid to
  // share its tables).
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return LastError();
  return Status::OK();
}

LockResult RealStore::Lock(const std::string& path, const LockOptions& options,
                           std::unique_ptr<LockedFile>* held) {
  held->reset();
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  const auto waited = [&start] {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec - start.tv_sec) + double(now.tv_nsec - start.tv_nsec) / 1e9;
  };
  // A wait with an end polls, so that it can give up; one without blocks.
  const bool polls = options.wait && options.waitSeconds >= 0;
  for (int attempt = 0; options.wait || attempt < kLockAttempts; ++attempt) {
    // Read-only is enough for flock, and lets every player of a shared
    // folder open a lock file that another of them created.
    const int flags = O_RDONLY | O_CLOEXEC | (options.create ? O_CREAT : 0) |
                      (options.followLinks ? 0 : O_NOFOLLOW);
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) {
      if (errno == EINTR) {
        if (options.wait) continue;
        return LockResult::kBusy;
      }
      return LockResult::kNoLock;
    }
    if (::flock(fd, LOCK_EX | (options.wait && !polls ? 0 : LOCK_NB)) != 0) {
      const int error = errno;
      ::close(fd);
      if (error == EINTR) continue;
      if (error != EWOULDBLOCK) return LockResult::kNoLock;
      if (!polls || waited() >= options.waitSeconds) return LockResult::kBusy;
      const timespec pause{0, kLockPollNanoseconds};
      nanosleep(&pause, nullptr);
      continue;
    }
    // The lock counts only if the file locked is still the one of that
    // name: the holder before may have removed it while this one waited.
    struct stat locked {};
    struct stat named {};
    if (::fstat(fd, &locked) == 0 && ::stat(path.c_str(), &named) == 0 &&
        locked.st_dev == named.st_dev && locked.st_ino == named.st_ino) {
      *held = std::make_unique<RealLock>(fd, path, options.removeAfter);
      return LockResult::kHeld;
    }
    ::close(fd);
  }
  return LockResult::kBusy;
}

long RealStore::ProcessId() {
  return static_cast<long>(::getpid());
}

std::uint32_t RealStore::UserId() {
  return static_cast<std::uint32_t>(::geteuid());
}

bool RealStore::ProcessRuns(long process) {
  // EPERM: the process runs, as another user.
  return ::kill(static_cast<pid_t>(process), 0) == 0 || errno != ESRCH;
}

}  // namespace tickerhouse
