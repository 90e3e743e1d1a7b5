#include "market/daily_drift.h"

#include <algorithm>
#include <vector>

#include "console/chance.h"
#include "console/screen.h"
#include "core/game.h"

namespace {

constexpr float kTrendSteps[3] = {-0.1f, 0, 0.1f};  // down, none, up

void CapLine(Game& g, const CompanySlot& c, const char* cap) {
  SetColour(g.console, kLightRed);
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

  bool printed = false;
  for (int slot = 1; slot <= kSlots; ++slot) {
    CompanySlot& c = g.state.slots[slot];

    // A closed slot keeps its last occupant's volatility and goes on drawing,
    // so the draws of a day do not depend on which slots are listed.
    // The steps are worked without branches: the draws are random, so each
    // test would be mispredicted about half the time, and that was most of
    // the cost of the day. Adding 0 leaves a value as it is.
    // Price and trend are carried in locals over the steps and stored once.
    const int steps = c.volatility;
    const int listed = c.active == 1 ? 1 : 0;
    float price = c.price;
    float trend = c.dividendTrend;
    for (int step = 0; step < steps; ++step) {
      const int move = *draws++;
      const int priceStep = listed * ((move <= 281) - (move > 720));
      price = price + static_cast<float>(priceStep);
      const int trendDraw = *draws++;
      const int trendStep = listed * ((trendDraw <= 250) - (trendDraw > 750));
      trend = trend + kTrendSteps[1 + trendStep];
    }
    c.price = price;
    c.dividendTrend = trend;

    c.dividend = static_cast<float>(static_cast<double>(c.price) * 0.02f + c.dividendTrend);
    if (c.active == 1 && c.price < 68 && c.dividend > 0.3f) {
      c.dividend = 0.3f;
      CapLine(g, c, " capped at 0.3 p");
      printed = true;
    }
    if (c.active == 1 && c.price < 55 && c.dividend > 0.2f) {
      c.dividend = 0.2f;
      CapLine(g, c, " capped at 0.2 p");
      printed = true;
    }
    if (c.dividend < 0) c.dividend = 0;
    if (c.price < 7) c.price = 7;
  }
  return printed;
}
