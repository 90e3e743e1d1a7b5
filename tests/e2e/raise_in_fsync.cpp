// Loaded with LD_PRELOAD into the game: the first fsync of a record file
// (a high score table or the statistics book, not the saved game) raises the signal numbered by
// TICKERHOUSE_RAISE_IN_FSYNC, from inside the writing of the records, and
// then does the real fsync. For a test of signals during the records phase.
#include <dlfcn.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int fsync(int fd) {
  static bool raised = false;
  const char* sig = std::getenv("TICKERHOUSE_RAISE_IN_FSYNC");
  if (sig != nullptr && !raised) {
    char link[64];
    char path[4096] = {};
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    if (readlink(link, path, sizeof path - 1) > 0 && (std::strstr(path, "TICKR4.TXT") != nullptr ||
                                                      std::strstr(path, "TICKR4.TK4") != nullptr)) {
      raised = true;
      std::raise(std::atoi(sig));
    }
  }
  void* symbol = dlsym(RTLD_NEXT, "fsync");
  int (*real)(int) = nullptr;
  std::memcpy(&real, &symbol, sizeof real);
  return real(fd);
}
