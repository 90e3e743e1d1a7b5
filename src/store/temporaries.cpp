#include "store/temporaries.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstring>

namespace tickerhouse {

namespace {

// The temporary files being written: a signal handler may only walk fixed
// memory. A record file's path is far shorter than this; a longer one is
// simply not watched.
constexpr int kWatchedFiles = 8;
constexpr std::size_t kWatchedPathBytes = 1024;
struct WatchedFile {
  volatile sig_atomic_t inUse = 0;
  char path[kWatchedPathBytes] = {};
};
WatchedFile gWatched[kWatchedFiles];

}  // namespace

int WatchTemporaryFile(const char* path) {
  const std::size_t length = std::strlen(path);
  if (length >= kWatchedPathBytes) return -1;
  for (int i = 0; i < kWatchedFiles; ++i) {
    WatchedFile& w = gWatched[i];
    if (w.inUse) continue;
    std::memcpy(w.path, path, length + 1);
    // Only a whole path is ever seen by the handler.
    std::atomic_signal_fence(std::memory_order_release);
    w.inUse = 1;
    return i;
  }
  return -1;
}

void UnwatchTemporaryFile(int ticket) {
  if (ticket >= 0 && ticket < kWatchedFiles) gWatched[ticket].inUse = 0;
}

void RemoveWatchedTemporaries() {
  for (WatchedFile& w : gWatched) {
    if (w.inUse) unlink(w.path);
  }
}

}  // namespace tickerhouse
