// A lock that a process holds on a file for as long as it keeps it: the
// platform's advisory file lock (flock), which the kernel lets go however the
// process ends, so a killed game never leaves a lock behind. The one lock
// routine of the game: each holder says whether it waits, whether the lock
// file may be a link, and whether the file goes when the lock does.
#pragma once

#include <memory>
#include <string>

#include "store/store.h"

namespace tickerhouse {

class HeldLock {
 public:
  HeldLock() = default;
  ~HeldLock() { Release(); }
  HeldLock(HeldLock&& other) noexcept = default;
  HeldLock& operator=(HeldLock&& other) noexcept = default;
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

  // Takes the lock of the file at `path`; a lock already held is let go
  // first.
  LockResult Hold(Store& store, const std::string& path, const LockOptions& options);
  bool held() const { return lock_ != nullptr; }
  // Lets the lock go (removing its file first, if the holder said so).
  // Nothing when none is held.
  void Release() { lock_.reset(); }

 private:
  std::unique_ptr<LockedFile> lock_;
};

}  // namespace tickerhouse
