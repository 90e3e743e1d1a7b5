// Loaded with LD_PRELOAD into the game: every rename of a file whose path
// holds the text TICKERHOUSE_FAIL_RENAME names fails with EPERM, as a file
// system that refuses it would. For the test that a records phase whose
// table cannot be renamed into place keeps the result for the next start.
#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int rename(const char* from, const char* to) {
  const char* name = std::getenv("TICKERHOUSE_FAIL_RENAME");
  if (name != nullptr && std::strstr(from, name) != nullptr) {
    errno = EPERM;
    return -1;
  }
  void* symbol = dlsym(RTLD_NEXT, "rename");
  int (*real)(const char*, const char*) = nullptr;
  std::memcpy(&real, &symbol, sizeof real);
  return real(from, to);
}
