// The save's text: the game written one field a line, checked as a whole
// when it is read back, and the lines of its index file. The save's files in
// the data folder (names, locks, the offers at start) are the saved game's
// own; this is what they write and read.
//
// The save is a record file: one field a line, "key value", in a fixed order.
// Numbers of the game are written as the 32-bit pattern of the float, so they
// read back bit for bit; a text is the whole rest of its line, raw, so a name
// with commas, blanks or any code page 437 character survives (no text of the
// game holds a line feed). The last three lines are the line count, a
// checksum over everything before it and a closing line, so a save that was
// cut short or changed in any one byte is refused rather than loaded wrong.
//
// The index history grows by one entry a day. All but its newest entries
// stand in the index file beside the save ("TICKR4.SAV.idx"), one line an
// entry, which a day only appends to; the save names how many of its lines
// count and carries their checksum, so lines appended after it was written
// are ignored and a changed one refuses the save.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/palette.h"
#include "base/status.h"
#include "core/game_state.h"
#include "store/record_file.h"

namespace tickerhouse {

class RandomSource;
struct Game;

// No save the game writes comes near this; a bigger file is damaged, and is
// not read on to its end.
extern const std::size_t kMaxSaveBytes;
// FNV-1a, 64 bits: a change of any one byte always changes it.
inline constexpr std::uint64_t kChecksumStart = 14695981039346656037ull;

// What a save holds beyond the state: where the generator and the screen
// stand, and how much of the index history the index file holds.
struct SavedGame {
  GameState state;
  std::uint32_t seed = 0;
  int colour = kLightGrey;
  std::string random;
  long indexed = 0;
  std::uint64_t indexCheck = kChecksumStart;
};

// Adds one line (and its line end) to a checksum begun at kChecksumStart.
std::uint64_t AddToChecksum(std::uint64_t hash, std::string_view line);

// Entry d of the index history as the index file holds it.
std::string IndexLine(std::size_t d, float value);

// Opens a save's index file, when the save names some of its lines.
using IndexOpener = std::function<std::unique_ptr<RecordLineReader>()>;

// The save's lines in code page 437, with index entries [indexed, day] in the
// save itself; false when the generator cannot be saved (then no save can
// bring the game back).
bool SavedGameLines(const Game& g, long indexed, std::uint64_t indexCheck,
                    std::vector<std::string>* lines);

// Reads a save a line at a time (and, through `openIndex`, its index file);
// an error with the reason when it is not a whole save of a format version
// this program reads, or holds what no game can reach. Without
// `withHistory` the index history is checked but not kept.
Status ReadSavedLines(RecordLineReader& file, const IndexOpener& openIndex, bool withHistory,
                      SavedGame* saved);

// Whether the game's generator takes the saved state; it is left as it was.
bool GeneratorTakes(RandomSource* random, const std::string& state);

// Puts a save that was read (and whose generator state was taken) into the game.
void LoadSavedGame(Game& g, SavedGame& saved);

}  // namespace tickerhouse
