#include "market/daily_drift.h"

#include "console/devices.h"
#include "console/screen.h"
#include "core/game.h"

namespace tickerhouse {

namespace {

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
  bool printed = false;
  for (int slot = 1; slot <= kSlots; ++slot) {
    CompanySlot& c = g.state.slots[slot];

    // One step a point of volatility, each a price draw then a trend draw.
    // The price steps a penny up at a draw of 281 or less and down above 720,
    // the trend 0.1 up at 250 or less and down above 750: up is a little
    // likelier than down for the price. A listed slot takes every step, one
    // of 0 too; a closed slot keeps its last occupant's volatility and goes
    // on drawing without moving, so the draws of a day do not depend on
    // which slots are listed.
    const int steps = c.volatility;
    for (int step = 0; step < steps; ++step) {
      const int priceDraw = DrawNumber(g.console, 1000);
      int priceStep = 0;
      if (priceDraw <= 281) priceStep = 1;
      if (priceDraw > 720) priceStep = -1;
      const int trendDraw = DrawNumber(g.console, 1000);
      int trendStep = 0;
      if (trendDraw <= 250) trendStep = 1;
      if (trendDraw > 750) trendStep = -1;
      if (c.active == 1) {
        c.price = c.price + static_cast<float>(priceStep);
        c.dividendTrend = c.dividendTrend + 0.1f * static_cast<float>(trendStep);
      }
    }

    c.dividend = static_cast<float>(static_cast<double>(c.price) * 0.02f + c.dividendTrend);
    // A failing company's dividend is held down for the day, with a line
    // each time; the next day's is worked afresh.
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

}  // namespace tickerhouse
