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

// Loads the file, saves it, loads and saves again: both saves must agree.
template <typename Load, typename Save>
void RoundTrip(const std::string& name, const std::uint8_t* data, std::size_t size, Load load,
               Save save) {
  MemoryFiles files;
  const std::string path = FolderFile(kFolder, name);
  files.files[path].assign(reinterpret_cast<const char*>(data), size);
  Game g;
  g.fileOps = &files;
  g.dataDir = kFolder;
  load(g);
  if (!save(g).ok()) __builtin_trap();
  const std::string first = files.files[path];
  Game again;
  again.fileOps = &files;
  again.dataDir = kFolder;
  load(again);
  if (!save(again).ok()) __builtin_trap();
  if (files.files[path] != first) __builtin_trap();
  if (files.files.size() != 1) __builtin_trap();  // no temporary left behind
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
