// Any bytes as a saved game, loaded into a whole game: a refused save leaves
// the game as it was, and an accepted one is a game the day loop can go on
// with and saves back to a text that reads back to itself. Each input is
// tried as it is and resealed (save_input.h).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/devices.h"
#include "core/game.h"
#include "save_input.h"
#include "support/saved_game_text.h"

using namespace tickerhouse;

namespace {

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
  static std::string* resealed = new std::string;  // its buffer serves every input
  const SaveInput input(data, size);
  Reseal(input.text, *resealed);
  Read(input.text, input.index);
  Read(*resealed, input.index);
  return 0;
}
