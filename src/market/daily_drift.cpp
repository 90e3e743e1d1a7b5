#include "market/daily_drift.h"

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
  bool printed = false;
  for (int slot = 1; slot <= kSlots; ++slot) {
    CompanySlot& c = g.state.slots[slot];

    // A closed slot keeps its last occupant's volatility and goes on drawing,
    // so the draws of a day do not depend on which slots are listed.
    // The steps are worked without branches: the draws are random, so each
    // test would be mispredicted about half the time, and that was most of
    // the cost of the day. Adding 0 leaves a value as it is. The draws of a
    // run of steps are made together (price, trend, price, ...), the same
    // draws in the same order as one by one, without a call between each two.
    constexpr int kRun = 8;
    const int steps = c.volatility;
    const int listed = c.active == 1 ? 1 : 0;
    for (int done = 0; done < steps; done += kRun) {
      const int run = steps - done < kRun ? steps - done : kRun;
      int draws[2 * kRun];
      DrawNumbers(g.console, 1000, draws, 2 * run);
      for (int step = 0; step < run; ++step) {
        const int move = draws[2 * step];
        const int priceStep = listed * ((move <= 281) - (move > 720));
        c.price = c.price + static_cast<float>(priceStep);
        const int trend = draws[2 * step + 1];
        const int trendStep = listed * ((trend <= 250) - (trend > 750));
        c.dividendTrend = c.dividendTrend + kTrendSteps[1 + trendStep];
      }
    }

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
