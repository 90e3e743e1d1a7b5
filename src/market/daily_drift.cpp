#include "market/daily_drift.h"

#include <algorithm>
#include <vector>

#include "console/devices.h"
#include "console/screen.h"
#include "core/game.h"

namespace tickerhouse {

namespace {

constexpr float kTrendSteps[3] = {-0.1f, 0, 0.1f};  // down, none, up

// What a draw from 1 to 1000 adds to a listed company's price and to its
// dividend trend, one entry a draw: a load in place of two tests. A stand-in
// generator may give a draw out of range: up to kTableDraws - 1 it has its
// own entry, stepping as every draw above the range does; one beyond the
// table counts as 0 or 1001, which step as every draw below or above it.
// The table's size is a power of two, so one OR of all the draws tells
// whether any is outside it.
constexpr int kTableDraws = 2048;
constexpr int kTopDraw = 1001;

struct StepTable {
  float price[kTableDraws];
  float trend[kTableDraws];
};

constexpr StepTable MakeStepTable() {
  StepTable t{};
  for (int draw = 0; draw < kTableDraws; ++draw) {
    t.price[draw] = static_cast<float>((draw <= 281) - (draw > 720));
    t.trend[draw] = kTrendSteps[1 + (draw <= 250) - (draw > 750)];
  }
  return t;
}

constexpr StepTable kSteps = MakeStepTable();

void CapLine(Game& g, const CompanySlot& c, const char* cap) {
  SetColour(g.console, kBadNewsColour);
  EndLine(g.console);
  PrintText(g.console, "Dividends for failing ");
  PrintText(g.console, c.companyName);
  PrintText(g.console, cap);
  EndLine(g.console);
}

}  // namespace

bool DailyDrift(Game& g) {
  // The day's draws, slot after slot and step after step, a price draw
  // before a trend draw, are taken from the generator as one run: the same
  // draws in the same order as one at a time, without a call between each
  // two. Nothing between them draws.
  constexpr int kDayOfDraws = 2 * 6 * kSlots;  // volatility is at most 6
  int total = 0;
  for (int slot = 1; slot <= kSlots; ++slot) {
    total += 2 * std::max(g.state.slots[slot].volatility, 0);
  }
  int dayOfDraws[kDayOfDraws];
  std::vector<int> more;
  int* draws = dayOfDraws;
  if (total > kDayOfDraws) {
    more.resize(static_cast<std::size_t>(total));
    draws = more.data();
  }
  DrawNumbers(g.console, 1000, draws, total);
  // A draw outside the table (the game's generator gives none) is moved to
  // the nearest end of the range first. A negative draw has its top bit set.
  unsigned all = 0;
  for (int i = 0; i < total; ++i) all |= static_cast<unsigned>(draws[i]);
  if (all >= static_cast<unsigned>(kTableDraws)) {
    for (int i = 0; i < total; ++i) draws[i] = std::clamp(draws[i], 0, kTopDraw);
  }

  bool printed = false;
  for (int slot = 1; slot <= kSlots; ++slot) {
    CompanySlot& c = g.state.slots[slot];

    // A closed slot keeps its last occupant's volatility and goes on drawing,
    // so the draws of a day do not depend on which slots are listed.
    // Each step is a table load a draw, with no branch: the draws are random,
    // so a test on each would be mispredicted about half the time. Adding 0
    // leaves a value as it is.
    // Price and trend are carried in locals over the steps and stored once.
    const int steps = c.volatility;
    float price = c.price;
    float trend = c.dividendTrend;
    if (c.active == 1) {
      for (int step = 0; step < steps; ++step, draws += 2) {
        price = price + kSteps.price[draws[0]];
        trend = trend + kSteps.trend[draws[1]];
      }
    } else {
      for (int step = 0; step < steps; ++step, draws += 2) {
        price = price + 0.0f;
        trend = trend + 0.0f;
      }
    }
    c.price = price;
    c.dividendTrend = trend;

    c.dividend = static_cast<float>(static_cast<double>(c.price) * 0.02f + c.dividendTrend);
    // Every price test below is of a price under 68, which is rare: one test
    // passes over them all.
    if (c.price < 68) {
      if (c.active == 1 && c.dividend > 0.3f) {
        c.dividend = 0.3f;
        CapLine(g, c, " capped at 0.3 p");
        printed = true;
      }
      if (c.active == 1 && c.price < 55 && c.dividend > 0.2f) {
        c.dividend = 0.2f;
        CapLine(g, c, " capped at 0.2 p");
        printed = true;
      }
      if (c.price < 7) c.price = 7;
    }
    if (c.dividend < 0) c.dividend = 0;
  }
  return printed;
}

}  // namespace tickerhouse
