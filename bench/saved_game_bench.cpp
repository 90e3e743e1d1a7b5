// The cost of a day's save as the game grows: the same on day 20,000 as on
// day 100 (the index history is appended to, not written again each day).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "console/devices.h"
#include "flow/game_in_play.h"
#include "flow/saved_game.h"
#include "store/real_store.h"

namespace tickerhouse {

namespace {

// A game `days` days in, in a fresh folder under /tmp (the real file
// system: the save syncs to disk, as in play).
struct LongGame {
  std::string folder;
  MersenneRandom random{7};
  RealStore store;
  GameInPlay game;
  explicit LongGame(int days) {
    char pattern[] = "/tmp/tickerhouse-bench-XXXXXX";
    folder = mkdtemp(pattern);
    game.dataDir = folder;
    game.store = &store;
    game.console.random = &random;
    game.seed = 7;
    GameState& s = game.state;
    s.numPlayers = 2;
    s.players[1] = {"Ann", 10000, 0, 0, 0};
    s.players[2] = {"Bob", 10000, 0, 0, 0};
    s.slots[1] = {1, "Abel Oil Company", 3, 120, 2.4f, 0.1f, 4, 0, 0, 0, 0, 0};
    s.daysToDividend = 3;
    while (s.day < days) NextDay();
  }
  ~LongGame() {
    game.save.lock.Release();  // as the game's process ending would
    std::error_code error;
    std::filesystem::remove_all(folder, error);
  }
  void NextDay() {
    GameState& s = game.state;
    ++s.day;
    s.daysToDividend = (s.daysToDividend + kDaysPerPeriod - 1) % kDaysPerPeriod;
    s.indexHistory.push_back(5000.0f + static_cast<float>(s.day % 997));
  }
};

// One day: the history grows by its entry and the game is saved. The game
// starts `range(0)` days in, with the saves of the days before it made.
void BM_DailySave(benchmark::State& state) {
  LongGame g(static_cast<int>(state.range(0)));
  AutosaveGame(g.game);  // the first save writes the whole history once
  for (auto _ : state) {
    g.NextDay();
    AutosaveGame(g.game);
  }
  state.counters["day"] = g.game.state.day;
}
BENCHMARK(BM_DailySave)->Arg(100)->Arg(20'000)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

}  // namespace tickerhouse
