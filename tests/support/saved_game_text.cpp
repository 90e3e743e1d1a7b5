/*
 * Turns a game into one string with the save format's line writer, and reads one back in steps:
 * parse into a SavedGame, check it, then load it.
 */
#include "support/saved_game_text.h"

#include <memory>
#include <vector>

#include "core/game.h"
#include "flow/save_format.h"
#include "store/record_file.h"

namespace tickerhouse {

std::string SavedGameText(const Game& g) {
  std::vector<std::string> lines;
  if (!SavedGameLines(g, 0, kChecksumStart, &lines)) return "";
  return RecordFileText(lines);
}

Status ParseSavedGame(std::string_view text, Game& g, std::string_view indexText) {
  SavedGame saved;
  RecordLineReader file(text, kMaxSaveBytes);
  const IndexOpener index = [indexText] { return std::make_unique<RecordLineReader>(indexText); };
  Status read = ReadSavedLines(file, index, true, &saved);
  // Checked before loading, because a refusal afterwards would come too late to leave the game
  // unchanged.
  if (read.ok() && !GeneratorTakes(g.console.random, saved.random)) {
    read = Status::Error("the generator state is refused");
  }
  if (read.ok()) LoadSavedGame(g, saved);
  return read;
}

}  // namespace tickerhouse
