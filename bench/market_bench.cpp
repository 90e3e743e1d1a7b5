// One market day (the News screen with its drift, then the index) on a game of
// eight listed slots, against the bare cost of as many draws of the generator.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "console/devices.h"
#include "core/builtin_data.h"
#include "core/game.h"
#include "market/company_lifecycle.h"
#include "market/daily_news.h"
#include "market/market_index.h"

namespace tickerhouse {

namespace {

// Every key is Enter: each "Press RETURN to continue" passes at once.
class EnterKeyboard : public Keyboard {
 public:
  Key ReadKey() override { return Key{KeyKind::kEnter, 0}; }
};

class StillClock : public Clock {
 public:
  double Seconds() override { return 0; }
  void Sleep(double) override {}
};

class FixedDate : public Calendar {
 public:
  std::string DateText() override { return "06-15-2026"; }
};

// One call a day made of the generator: a draw from 1 to n, or a single
// unit (n 0).
struct DrawCall {
  int n;
};

// Passes every call through to its generator and writes it down.
class RecordingRandom : public RandomSource {
 public:
  explicit RecordingRandom(RandomSource& inner) : inner_(inner) {}
  void Seed(std::uint32_t seed) override { inner_.Seed(seed); }
  float Unit() override {
    calls.push_back({0});
    ++draws;
    return inner_.Unit();
  }
  int Draw(int n) override {
    calls.push_back({n});
    ++draws;
    return inner_.Draw(n);
  }
  std::vector<DrawCall> calls;
  long draws = 0;

 private:
  RandomSource& inner_;
};

struct Market {
  EnterKeyboard keyboard;
  StillClock clock;
  FixedDate date;
  MersenneRandom random{12345};
  Game game;

  explicit Market(RandomSource* source = nullptr) {
    game.state = CreateGameState();
    game.console.keyboard = &keyboard;
    game.console.clock = &clock;
    game.console.calendar = &date;
    game.console.random = source != nullptr ? source : &random;
    ReadBuiltInData(game.state);
    GameState& s = game.state;
    s.numPlayers = 4;
    for (int p = 1; p <= s.numPlayers; ++p) s.players[p] = {"Player " + std::to_string(p), 10000};
    for (int slot = 1; slot <= kSlots; ++slot) {
      NewCompany(game, slot);
      s.holdings[slot][1 + slot % 4] = 10.0f * slot;
    }
    s.day = 1;
  }

  // The day stays at 1 so a long run keeps one index entry, not millions.
  void Day() {
    DailyNews(game);
    ComputeIndex(game);
  }
};

// The market days both benchmarks run: the first kDays of the market, over
// and over. Both see the very same days, so the bare draws are exactly the
// draws of the days timed.
constexpr int kDays = 20000;

// Those days as the calls they make of the generator: the calls of each day
// and where each day's calls end.
struct RecordedDays {
  std::vector<DrawCall> calls;
  std::vector<std::size_t> dayEnds;
  long draws = 0;
};

const RecordedDays& Recorded() {
  static const RecordedDays recorded = [] {
    MersenneRandom inner(12345);
    RecordingRandom recording(inner);
    Market market(&recording);
    recording.calls.clear();
    recording.draws = 0;
    RecordedDays days;
    for (int d = 0; d < kDays; ++d) {
      market.Day();
      days.dayEnds.push_back(recording.calls.size());
    }
    days.calls = std::move(recording.calls);
    days.draws = recording.draws;
    return days;
  }();
  return recorded;
}

double DrawsPerDay() {
  return static_cast<double>(Recorded().draws) / kDays;
}

// After the last of the days the market goes back to the first: once in
// kDays iterations, with the clock stopped.
void BM_MarketDay(benchmark::State& state) {
  Market market;
  const GameState start = market.game.state;
  const MersenneRandom startRandom = market.random;
  const Screen startScreen = market.game.console.screen;
  int day = 0;
  for (auto _ : state) {
    market.Day();
    benchmark::DoNotOptimize(market.game.state.indexHistory.data());
    if (++day == kDays) {
      state.PauseTiming();
      market.game.state = start;
      market.random = startRandom;
      market.game.console.screen = startScreen;
      day = 0;
      state.ResumeTiming();
    }
  }
  state.counters["draws/day"] = DrawsPerDay();
}
BENCHMARK(BM_MarketDay);

// The bare draws of the same days, made as the days make them: the same
// calls (single units and single draws) with the same ranges, in order, on
// the same generator through the same console, one recorded day an
// iteration. Nothing else is done with them.
void BM_DrawsOfADay(benchmark::State& state) {
  const RecordedDays& days = Recorded();
  Market market;
  Console& con = market.game.console;
  int out[1];
  std::size_t day = 0;
  std::size_t call = 0;
  for (auto _ : state) {
    for (const std::size_t end = days.dayEnds[day]; call < end; ++call) {
      const DrawCall c = days.calls[call];
      if (c.n == 0) {
        out[0] = static_cast<int>(RandomUnit(con) * 2);
      } else {
        out[0] = DrawNumber(con, c.n);
      }
      benchmark::DoNotOptimize(out);
    }
    if (++day == kDays) day = call = 0;
  }
  state.counters["draws/day"] = DrawsPerDay();
}
BENCHMARK(BM_DrawsOfADay);

}  // namespace

}  // namespace tickerhouse
