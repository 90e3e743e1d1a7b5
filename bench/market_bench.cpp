// One market day (the News screen with its drift, then the index) on a game of
// eight listed slots, against the bare cost of as many draws of the generator.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "console/chance.h"
#include "core/builtin_data.h"
#include "core/game.h"
#include "market/company_lifecycle.h"
#include "market/daily_news.h"
#include "market/market_index.h"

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

// Counts the draws of a generator it passes through.
class CountingRandom : public RandomSource {
 public:
  explicit CountingRandom(RandomSource& inner) : inner_(inner) {}
  void Seed(std::uint32_t seed) override { inner_.Seed(seed); }
  float Unit() override {
    ++draws;
    return inner_.Unit();
  }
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
    BuiltInReader reader;
    for (int i = 0; i < 12; ++i) ReadDataNumber(reader);
    ReadBuiltInData(game.state, reader);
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

// The draws of an average day, over a long run of the same market.
long DrawsPerDay() {
  static const long perDay = [] {
    MersenneRandom inner(12345);
    CountingRandom counting(inner);
    Market market(&counting);
    counting.draws = 0;
    constexpr int kDays = 20000;
    for (int d = 0; d < kDays; ++d) market.Day();
    return (counting.draws + kDays / 2) / kDays;
  }();
  return perDay;
}

void BM_MarketDay(benchmark::State& state) {
  Market market;
  for (auto _ : state) {
    market.Day();
    benchmark::DoNotOptimize(market.game.state.indexHistory.data());
  }
  state.counters["draws/day"] = static_cast<double>(DrawsPerDay());
}
BENCHMARK(BM_MarketDay);

void BM_DrawsOfADay(benchmark::State& state) {
  Market market;
  const long draws = DrawsPerDay();
  for (auto _ : state) {
    float sum = 0;
    for (long i = 0; i < draws; ++i) sum += RandomUnit(market.game.console);
    benchmark::DoNotOptimize(sum);
  }
  state.counters["draws/day"] = static_cast<double>(draws);
}
BENCHMARK(BM_DrawsOfADay);

}  // namespace
