// Any bytes as a statistics book or a high score table: loading never fails,
// and what a save writes reads back to the same save.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "core/game.h"
#include "records/high_scores.h"
#include "records/stats_book.h"

namespace {

std::string Folder() {
  static std::string folder = [] {
    char pattern[] = "/tmp/tickerhouse-fuzz-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) std::abort();
    return std::string(made);
  }();
  return folder;
}

void Put(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::string Get(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Loads the file, saves it, loads and saves again: both saves must agree.
template <typename Load, typename Save>
void RoundTrip(const std::string& name, const std::uint8_t* data, std::size_t size, Load load,
               Save save) {
  Game g;
  g.state = CreateGameState();
  g.dataDir = Folder();
  const std::string path = g.dataDir + "/" + name;
  Put(path, data, size);
  load(g);
  if (!save(g).ok()) std::abort();
  const std::string first = Get(path);
  Game again;
  again.state = CreateGameState();
  again.dataDir = g.dataDir;
  load(again);
  save(again);
  if (Get(path) != first) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RoundTrip(
      "TICKR4.TK4", data, size, [](Game& g) { LoadStats(g); }, [](Game& g) { return SaveStats(g); });
  RoundTrip(
      "TICKR4.TXT", data, size, [](Game& g) { LoadHighScores(g, "TICKR4.TXT"); },
      [](Game& g) { return SaveHighScores(g, "TICKR4.TXT"); });
  return 0;
}
