// A lock that a process holds on a lock file for as long as it keeps it: the
// platform's advisory file lock (flock), which the kernel lets go however the
// process ends, so a killed game never leaves a lock behind.
#pragma once

#include <string>

namespace tickerhouse {

enum class LockResult {
  kHeld,    // this object now holds the lock
  kBusy,    // another holder has it
  kNoLock,  // no lock file can be made here (a read-only folder, say)
};

class HeldLock {
 public:
  HeldLock() = default;
  ~HeldLock() { Release(); }
  HeldLock(HeldLock&& other) noexcept;
  HeldLock& operator=(HeldLock&& other) noexcept;
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

  // Takes the lock at once or not at all; a lock already held is let go
  // first.
  LockResult TryHold(const std::string& path);
  bool held() const { return fd_ >= 0; }
  // Removes the lock file, then lets the lock go. Nothing when none is held.
  void Release();

 private:
  int fd_ = -1;
  int ticket_ = -1;  // the signal handlers' watch on the file
  std::string path_;
};

}  // namespace tickerhouse
