// Any bytes as a saved game, read in memory: reading never fails, a refused
// save leaves the game as it was, and an accepted one is a game the day loop
// can go on with and saves back to a text that reads back to itself.
//
// An input is the save's text, then, after a NUL byte (no save holds one),
// the text of its index file. Each is tried as it is and resealed: its line
// count and checksum made right, as an editor with the format at hand
// would, so that the mutations reach the fields and not only the checksum.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "console/devices.h"
#include "core/game.h"
#include "store/record_file.h"
#include "support/saved_game_text.h"

using namespace tickerhouse;

namespace {

constexpr const char* kClosingLine = "end of saved game";

// A game on a real generator (a scripted one cannot be saved), its
// generator moved on so that a load that leaves it alone shows.
struct FuzzGame {
  MersenneRandom random{12345};
  Game game;
  FuzzGame() {
    game.console.random = &random;
    for (int i = 0; i < 3; ++i) random.Unit();
  }
};

// The lines without their closing three, then a line count, a checksum
// (FNV-1a, 64 bits, over every line before it) and the closing line.
std::string Resealed(std::string_view text) {
  std::vector<std::string> lines = SplitRecordLines(text);  // as the save is read
  if (lines.size() >= 4 && lines.back() == kClosingLine) lines.resize(lines.size() - 3);
  lines.push_back("lines " + std::to_string(lines.size() + 3));
  std::uint64_t hash = 14695981039346656037ull;
  const auto add = [&hash](char ch) {
    hash ^= static_cast<unsigned char>(ch);
    hash *= 1099511628211ull;
  };
  for (const std::string& line : lines) {
    for (char ch : line) add(ch);
    add('\n');
  }
  char check[32];
  std::snprintf(check, sizeof check, "check %016llx", static_cast<unsigned long long>(hash));
  lines.push_back(check);
  lines.push_back(kClosingLine);
  return RecordFileText(lines);
}

// What the day loop takes for granted of a game it goes on with.
bool Playable(const Game& g) {
  const GameState& s = g.state;
  if (s.numPlayers < 1 || s.numPlayers > kMaxPlayers) return false;
  if (s.day < 0 || s.indexHistory.size() < static_cast<std::size_t>(s.day) + 1) return false;
  if (g.console.screen.colour < 0 || g.console.screen.colour > 31) return false;
  for (const CompanySlot& slot : s.slots) {
    if (slot.sectorIndex < 0 || slot.sectorIndex > kUnitTrustSector) return false;
    if (slot.volatility < 0) return false;
  }
  return true;
}

void Read(std::string_view text, std::string_view index) {
  static const std::string kFresh = SavedGameText(FuzzGame().game);
  FuzzGame fuzz;
  const Status read = ParseSavedGame(text, fuzz.game, index);
  if (!read.ok()) {
    if (read.reason().empty()) __builtin_trap();               // refused without a reason
    if (SavedGameText(fuzz.game) != kFresh) __builtin_trap();  // or changed the game
    return;
  }
  if (!Playable(fuzz.game)) __builtin_trap();
  const std::string saved = SavedGameText(fuzz.game);
  if (saved.empty()) __builtin_trap();
  FuzzGame again;
  if (!ParseSavedGame(saved, again.game).ok()) __builtin_trap();
  if (SavedGameText(again.game) != saved) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  const std::string_view text = input.substr(0, nul);
  const std::string_view index = nul == std::string_view::npos ? "" : input.substr(nul + 1);
  Read(text, index);
  Read(Resealed(text), index);
  return 0;
}
