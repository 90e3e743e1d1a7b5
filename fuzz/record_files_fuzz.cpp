// Any bytes as a statistics book or a high score table: loading never fails,
// and what a save writes reads back to the same save. The files stay in
// memory, behind the file seam.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/game.h"
#include "memory_files.h"
#include "records/high_scores.h"
#include "records/stats_book.h"

namespace {

constexpr const char* kFolder = "data";

// Built once per process: a Game is the whole state and its screen, and the
// round trip touches only the record it loads, which is emptied before each
// load. The files are emptied before each input.
struct Fixture {
  MemoryFiles files;
  Game g;
  Fixture() {
    g.fileOps = &files;
    g.dataDir = kFolder;
  }
};

Fixture& Shared() {
  static Fixture* fixture = new Fixture;  // never destroyed: no order at exit
  return *fixture;
}

// Loads the file, saves it, loads and saves again: both saves must agree.
template <typename Load, typename Save>
void RoundTrip(const char* name, const std::uint8_t* data, std::size_t size, Load load, Save save) {
  Fixture& f = Shared();
  Game& g = f.g;
  f.files.files.clear();
  const std::string path = FolderFile(kFolder, name);
  std::string& file = f.files.files[path];
  file.assign(reinterpret_cast<const char*>(data), size);
  // Nothing of the input before may reach this one.
  g.state.stats = {};
  g.state.highScores = {};
  load(g);
  if (!save(g).ok()) __builtin_trap();
  const std::string first = f.files.files[path];
  g.state.stats = {};
  g.state.highScores = {};
  load(g);
  if (!save(g).ok()) __builtin_trap();
  if (f.files.files[path] != first) __builtin_trap();
  if (f.files.files.size() != 1) __builtin_trap();  // no temporary left behind
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RoundTrip(
      "TICKR4.TK4", data, size, [](Game& g) { LoadStats(g); },
      [](Game& g) { return SaveStats(g); });
  RoundTrip(
      "TICKR4.TXT", data, size, [](Game& g) { LoadHighScores(g, "TICKR4.TXT"); },
      [](Game& g) { return SaveHighScores(g, "TICKR4.TXT"); });
  return 0;
}
