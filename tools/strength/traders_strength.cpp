// How strong the computer trader is: seeded games of one computer alone,
// played to day 56 in memory (on the in-memory store) with no delays (the game's own screens, as
// plain mode plays them), beside three baselines on the same seeds.
//   traders_strength [GAMES] [FIRST_SEED]
// Prints each way's profit per day, how often the computer beats each
// baseline (a strictly higher profit per day on the same seed), how often a
// holding was lost to a company's failure, and the time per game.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "base/generator.h"
#include "core/game.h"
#include "flow/game_in_play.h"
#include "flow/play.h"
#include "records/end_of_game.h"
#include "store/memory_store.h"
#include "traders/floor_view.h"
#include "traders/strategy.h"
#include "traders/trader_keyboard.h"

namespace tickerhouse {
namespace {

// The person's keys: the player count, then nothing (the computer answers
// every other prompt of a game it plays alone).
class CountKeyboard : public Keyboard {
 public:
  Key ReadKey() override {
    ++reads_;
    if (reads_ == 1) return Key{KeyKind::kChar, '1'};
    if (reads_ == 2) return Key{KeyKind::kEnter, 0};
    return Key{KeyKind::kEnd, 0};
  }

 private:
  int reads_ = 0;
};

class StillClock : public Clock {
 public:
  double Seconds() override { return now_; }
  void Sleep(double seconds) override { now_ += seconds; }

 private:
  double now_ = 0;
};

class FixedCalendar : public Calendar {
 public:
  std::string DateText() override { return "06-15-2026"; }
};

// The game's generator, with no saved game: nothing is written to disk.
class UnsavedRandom : public MersenneRandom {
 public:
  using MersenneRandom::MersenneRandom;
  std::string StateText() const override { return ""; }
};

// Counts the holdings lost to failures, from the news screens.
class FailureWatch : public Display {
 public:
  int lost = 0;
  void BeforeAnswer(const Screen& screen) override {
    if (VisibleRow(screen, 1) != "News") return;
    for (int r = 2; r <= kFlowRows; ++r) {
      if (VisibleRow(screen, r).rfind("(Bad news for ", 0) == 0) ++lost;
    }
  }
};

struct Result {
  float perDay = 0;  // pounds
  int lost = 0;
  double seconds = 0;
};

Result PlayOne(std::uint32_t seed, const TradeChooser& choose) {
  const auto start = std::chrono::steady_clock::now();
  CountKeyboard person;
  StillClock clock;
  FixedCalendar calendar;
  UnsavedRandom random(seed);
  // Nothing is written (the generator has no saved state, and a game of
  // computers only enters no record file); the store is in memory all the
  // same. It outlives the game, whose locks it holds.
  MemoryStore store;
  GameInPlay g;
  TraderKeyboard traders(person, clock, g.seed, 1, true, choose);
  FailureWatch watch;
  g.console.keyboard = &traders;
  g.console.clock = &clock;
  g.console.calendar = &calendar;
  g.console.random = &random;
  g.console.noDelay = true;
  g.console.displays = {&traders, &watch};
  g.store = &store;
  g.computerSeats = 1;
  std::ostringstream err;
  const GameOutcome outcome = PlayGame(g, seed, ResumeChoice::kNew, err);
  if (outcome.ending != GameOutcome::Ending::kFinished || g.state.day != 56) {
    std::fprintf(stderr, "seed %u: the game did not finish on day 56 (day %d): %s\n", seed,
                 g.state.day, err.str().c_str());
    std::exit(1);
  }
  Result r;
  r.perDay = ShownProfitPerDay(g, 1);
  r.lost = watch.lost;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return r;
}

TradePlan PassEveryDay(const FloorView&, int, RandomSource&) {
  return TradePlan{};
}

// Every day it can, as many shares as the cash allows of the listed slot
// with the highest yield; it never sells.
TradePlan BuyBestYield(const FloorView& floor, int, RandomSource&) {
  int best = 0;
  for (int c = 1; c <= kFloorSlots; ++c) {
    if (!floor.slots[c].listed) continue;
    if (best == 0 || SlotYield(floor.slots[c]) > SlotYield(floor.slots[best])) best = c;
  }
  if (best == 0) return TradePlan{};
  const float shares = static_cast<float>(std::floor(double(floor.cash) / floor.slots[best].price));
  if (shares < 1) return TradePlan{};
  return TradePlan{TradeKind::kBuy, best, shares};
}

// A pass, a buy or a sale of a random slot and amount, from the trader's
// own generator.
TradePlan RandomTrade(const FloorView& floor, int seat, RandomSource& own) {
  auto draw = [&own](int n) { return 1 + static_cast<int>(std::floor(n * double(own.Unit()))); };
  const int what = draw(3);
  const int slot = draw(kFloorSlots);
  const SlotView& s = floor.slots[slot];
  if (what == 1 || !s.listed) return TradePlan{};
  if (what == 2) {
    const int most = static_cast<int>(std::floor(double(floor.cash) / s.price));
    if (most < 1) return TradePlan{};
    return TradePlan{TradeKind::kBuy, slot, static_cast<float>(draw(most))};
  }
  const int held = static_cast<int>(floor.holdings[seat][slot]);
  if (held < 1) return TradePlan{};
  return TradePlan{TradeKind::kSell, slot, static_cast<float>(draw(held))};
}

float Quantile(std::vector<float> values, double q) {
  std::sort(values.begin(), values.end());
  const std::size_t at = static_cast<std::size_t>(q * double(values.size() - 1) + 0.5);
  return values[at];
}

}  // namespace
}  // namespace tickerhouse

int main(int argc, char** argv) {
  using namespace tickerhouse;
  const int games = argc > 1 ? std::atoi(argv[1]) : 1000;
  const std::uint32_t first = argc > 2 ? static_cast<std::uint32_t>(std::atoll(argv[2])) : 1;
  if (games < 1) {
    std::fprintf(stderr, "usage: traders_strength [GAMES] [FIRST_SEED]\n");
    return 2;
  }

  const char* names[] = {"computer", "pass", "best yield", "random"};
  std::vector<float> perDay[4];
  std::vector<int> lost[4];
  double seconds = 0;
  for (int n = 0; n < games; ++n) {
    const std::uint32_t seed = first + static_cast<std::uint32_t>(n);
    const TradeChooser ways[4] = {ComputerTrade, PassEveryDay, BuyBestYield, RandomTrade};
    for (int w = 0; w < 4; ++w) {
      const Result r = PlayOne(seed, ways[w]);
      perDay[w].push_back(r.perDay);
      lost[w].push_back(r.lost);
      if (w == 0) seconds += r.seconds;
    }
  }

  std::printf("%d games of one computer alone to day 56, seeds %u to %u\n\n", games, first,
              first + static_cast<std::uint32_t>(games - 1));
  std::printf(
      "profit per day (pounds)   min    10%%    25%% median    75%%    90%%    max   mean"
      "  lost a holding\n");
  for (int w = 0; w < 4; ++w) {
    double sum = 0;
    for (float v : perDay[w]) sum += v;
    const int lostGames = static_cast<int>(
        std::count_if(lost[w].begin(), lost[w].end(), [](int k) { return k > 0; }));
    std::printf("%-22s %6.2f %6.2f %6.2f %6.2f %6.2f %6.2f %6.2f %6.2f  %5.1f%% of games\n",
                names[w], double(Quantile(perDay[w], 0)), double(Quantile(perDay[w], 0.1)),
                double(Quantile(perDay[w], 0.25)), double(Quantile(perDay[w], 0.5)),
                double(Quantile(perDay[w], 0.75)), double(Quantile(perDay[w], 0.9)),
                double(Quantile(perDay[w], 1)), sum / games, 100.0 * lostGames / games);
  }
  std::printf("\n");
  for (int w = 1; w < 4; ++w) {
    int beats = 0, ties = 0;
    for (int n = 0; n < games; ++n) {
      if (perDay[0][n] > perDay[w][n]) ++beats;
      if (perDay[0][n] == perDay[w][n]) ++ties;
    }
    std::printf("the computer beats %-10s in %5.1f%% of the seeds (ties %.1f%%; goal 75%%)\n",
                names[w], 100.0 * beats / games, 100.0 * ties / games);
  }
  std::printf("\ntime per game of the computer: %.2f ms\n", 1000 * seconds / games);
  return 0;
}
