#include "store/held_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "store/temporaries.h"

namespace tickerhouse {

namespace {

// A holder removes its lock file as it lets go, so a file opened just before
// may be gone by the time it is locked; each such race costs one attempt.
constexpr int kLockAttempts = 20;

}  // namespace

HeldLock::HeldLock(HeldLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      ticket_(std::exchange(other.ticket_, -1)),
      path_(std::move(other.path_)) {}

HeldLock& HeldLock::operator=(HeldLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
    ticket_ = std::exchange(other.ticket_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

LockResult HeldLock::TryHold(const std::string& path) {
  Release();
  for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) return errno == EINTR ? LockResult::kBusy : LockResult::kNoLock;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      ::close(fd);
      if (error == EWOULDBLOCK) return LockResult::kBusy;
      if (error == EINTR) continue;
      return LockResult::kNoLock;
    }
    // The lock counts only if the file locked is still the one of that name.
    struct stat locked {};
    struct stat named {};
    if (::fstat(fd, &locked) == 0 && ::stat(path.c_str(), &named) == 0 &&
        locked.st_dev == named.st_dev && locked.st_ino == named.st_ino) {
      fd_ = fd;
      path_ = path;
      // An ending signal removes the file while the lock is still held, as
      // Release does.
      ticket_ = WatchTemporaryFile(path_.c_str());
      return LockResult::kHeld;
    }
    ::close(fd);
  }
  return LockResult::kBusy;
}

void HeldLock::Release() {
  if (fd_ < 0) return;
  ::unlink(path_.c_str());
  UnwatchTemporaryFile(ticket_);
  ticket_ = -1;
  ::close(fd_);
  fd_ = -1;
  path_.clear();
}

}  // namespace tickerhouse
