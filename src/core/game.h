// The game: its state plus the console it is played on. Every routine of the
// game takes it as its first argument; there are no globals.
#pragma once

#include <cstdint>
#include <string>

#include "console/console.h"
#include "core/game_state.h"

namespace tickerhouse {

class Store;

struct Game {
  // Created as a fresh game: the sentinel slot 0 and the index of day 0.
  GameState state = CreateGameState();
  Console console;
  // The seed the generator started from (the screen log and a saved game
  // name it).
  std::uint32_t seed = 0;
  // Where the record files live ("" is the current directory).
  std::string dataDir;
  // Every file of the game goes through this store: the real one in play,
  // one in memory or with faults in tests. Whoever builds the game sets it.
  Store* store = nullptr;
};

}  // namespace tickerhouse
