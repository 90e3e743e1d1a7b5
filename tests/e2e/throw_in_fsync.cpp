// Loaded with LD_PRELOAD into the game: the first fsync of a file whose path
// holds the text TICKERHOUSE_THROW_IN_FSYNC names throws a std::runtime_error,
// the way a fault inside the program would come out. For the test that an
// internal error ends the game with its own exit status.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern "C" int fsync(int fd) {
  static bool thrown = false;
  const char* name = std::getenv("TICKERHOUSE_THROW_IN_FSYNC");
  if (name != nullptr && !thrown) {
    char link[64];
    char path[4096] = {};
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    if (readlink(link, path, sizeof path - 1) > 0 && std::strstr(path, name) != nullptr) {
      thrown = true;
      throw std::runtime_error("a test fault");
    }
  }
  void* symbol = dlsym(RTLD_NEXT, "fsync");
  int (*real)(int) = nullptr;
  std::memcpy(&real, &symbol, sizeof real);
  return real(fd);
}
