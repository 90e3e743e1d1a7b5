#include "market/daily_news.h"

#include <string>

#include "console/chance.h"
#include "console/screen.h"
#include "console/screen_routines.h"
#include "core/game.h"
#include "core/queries.h"
#include "core/stats.h"
#include "market/company_lifecycle.h"
#include "market/daily_drift.h"

namespace {

constexpr int kRetailSector = 7;
constexpr int kCarSector = 9;

struct NewsDay {
  Game& g;
  bool newsReported = false;
  int feelgoodSlot = 0;
};

// One draw from 1 to odds; the slot it names when that slot is listed, else 0.
int DrawListedSlot(NewsDay& day, int odds) {
  const int number = DrawNumber(day.g.console, odds);
  return number <= kSlots && day.g.state.slots[number].active == 1 ? number : 0;
}

void Report(NewsDay& day, int colour, const std::string& message) {
  Console& con = day.g.console;
  SetColour(con, colour);
  EndLine(con);
  PrintText(con, message);
  EndLine(con);
  day.newsReported = true;
}

// The sixteen random events, in the order of their draws and their lines.
void RandomEvents(NewsDay& day) {
  GameState& s = day.g.state;
  int n;

  if ((n = DrawListedSlot(day, 64))) {
    CompanySlot& c = s.slots[n];
    Report(day, 10, "Soaring price! Only on " + c.companyName);
    c.price = c.price + 3 + c.volatility;
    if (c.volatility > 5) c.price = c.price - 1;
  }
  if ((n = DrawListedSlot(day, 64))) {
    CompanySlot& c = s.slots[n];
    Report(day, 12, "Price collapse on " + c.companyName);
    c.price = c.price - 3 - c.volatility;
    if (c.volatility > 5) c.price = c.price + 1;
  }
  if ((n = DrawListedSlot(day, 15)) && s.slots[n].dividend < 0.4f) {
    Report(day, 12, "Low dividend causes price fall for " + s.slots[n].companyName);
    s.slots[n].price = s.slots[n].price - 6;
  }
  if ((n = DrawListedSlot(day, 64))) {
    Report(day, 12, "Dividend fall on " + s.slots[n].companyName);
    s.slots[n].dividendTrend = s.slots[n].dividendTrend - 0.3f;
  }
  if ((n = DrawListedSlot(day, 64))) {
    Report(day, 10, "Record high profits! Dividend rise for " + s.slots[n].companyName);
    s.slots[n].dividendTrend = s.slots[n].dividendTrend + 0.4f;
  }
  if ((n = DrawListedSlot(day, 700))) {
    Report(day, 12, "Record low profits!! Dividend fall on " + s.slots[n].companyName);
    s.slots[n].dividendTrend = s.slots[n].dividendTrend - 0.4f;
  }
  if ((n = DrawListedSlot(day, 700))) {
    Report(day, 10, "Dividend rise for " + s.slots[n].companyName);
    s.slots[n].dividendTrend = s.slots[n].dividendTrend + 0.3f;
  }
  if ((n = DrawListedSlot(day, 1000))) {
    Report(day, 10, "Shareholders protest causes dividend rise for " + s.slots[n].companyName);
    s.slots[n].dividendTrend = s.slots[n].dividendTrend + 0.3f;
  }
  if ((n = DrawListedSlot(day, 790))) {
    BonusDividend(day.g, n);
    day.newsReported = true;
  }
  if ((n = DrawListedSlot(day, 126))) {
    Report(day, 10, "Feelgood factor helps " + s.slots[n].companyName);
    s.slots[n].price = s.slots[n].price + 4;
    day.feelgoodSlot = n;
  }
  if ((n = DrawListedSlot(day, 126)) && n != day.feelgoodSlot) {
    Report(day, 12, "Lack of confidence reduces price of " + s.slots[n].companyName);
    s.slots[n].price = s.slots[n].price - 4;
  }
  if ((n = DrawListedSlot(day, 826))) {
    Report(day, 10, "Egyptian oil baron's spending boosts " + s.slots[n].companyName);
    s.slots[n].price = s.slots[n].price + 5;
  }
  if ((n = DrawListedSlot(day, 866))) {
    // The chairman's name is drawn only when the event strikes.
    const std::string& surname = RandomSurname(day.g);
    Report(day, 12, "Chairman Bob " + surname + " of " + s.slots[n].companyName + " resigns!!");
    s.slots[n].price = s.slots[n].price - 5;
  }
  if ((n = DrawListedSlot(day, 890)) && s.slots[n].volatility > 2) {
    Report(day, 10, "New product line boosts the " + s.slots[n].companyName + "!!");
    s.slots[n].price = s.slots[n].price + 5;
  }
  // The window display and the go-faster stripes share one number; a slot
  // has one sector, so at most one of them strikes.
  if ((n = DrawListedSlot(day, 900)) && s.slots[n].volatility > 2) {
    if (s.slots[n].sectorIndex == kRetailSector) {
      Report(day, 10, "Outstanding window display boosts the " + s.slots[n].companyName + "!!");
      s.slots[n].price = s.slots[n].price + 5;
    }
    if (s.slots[n].sectorIndex == kCarSector) {
      Report(day, 10, "Outstanding go-faster stripes boost the " + s.slots[n].companyName + "!!");
      s.slots[n].price = s.slots[n].price + 5;
    }
  }
}

}  // namespace

void DailyNews(Game& g) {
  GameState& s = g.state;
  Console& con = g.console;

  ClearScreen(con);
  SetColour(con, kLightGrey);
  PrintText(con, "News");
  EndLine(con);
  EndLine(con);

  NewsDay day{g};
  int freeSlot = 0;
  int activeCount = 0;
  SetColour(con, kLightGreen);

  // Cheap companies may fail; a failed slot is free again at once.
  bool bankruptcyTested = false;
  for (int slot = 1; slot <= kSlots; ++slot) {
    if (s.slots[slot].price < 77 && s.slots[slot].active == 1) {
      bankruptcyTested = true;
      if (BankruptcyCheck(g, slot)) day.newsReported = true;
    }
  }
  // The founding line below is red once a bankruptcy test has run, whether
  // or not a company failed; green otherwise.
  if (bankruptcyTested) SetColour(con, kLightRed);

  // A high price on a weak dividend, day after day, makes a company
  // overvalued; any other day starts the count again.
  for (int slot = 1; slot <= kSlots; ++slot) {
    CompanySlot& c = s.slots[slot];
    if (c.active == 0 && freeSlot == 0) freeSlot = slot;
    if (c.active == 1) ++activeCount;
    if (c.dividend < 0.4f) c.overvaluedStreak += 1;
    if (c.dividend < 1.1f && c.price > 95) {
      c.overvaluedStreak += 1;
    } else {
      c.overvaluedStreak = 0;
    }
  }

  // Both numbers are drawn every day, free slot or not; a company wins over
  // a trust.
  int odds = activeCount >= 5 ? 16 : 14;
  if (activeCount == 1) odds = 2;
  const int formation = DrawNumber(con, odds);
  const int trust = DrawNumber(con, 50);
  if (formation == 1 && freeSlot != 0) {
    day.newsReported = true;
    PrintText(con, "New company formed!!");
    NewCompany(g, freeSlot);
  }
  if (trust == 1 && formation != 1 && freeSlot != 0) {
    day.newsReported = true;
    PrintText(con, "New unit trust formed!!");
    NewUnitTrust(g, freeSlot);
  }

  for (int slot = 1; slot <= kSlots; ++slot) {
    if (s.slots[slot].active == 1 && s.slots[slot].overvaluedStreak > 6) {
      BuyBackAndClose(g, slot);
      day.newsReported = true;
    }
  }

  RandomEvents(day);

  if (DailyDrift(g)) day.newsReported = true;

  if (!day.newsReported) {
    SetColour(con, kLightBlue);
    PrintText(con, "No news reported.");
  }

  // Each record is compared with the value held at that moment: the day's
  // highest wins, and of equals the lower slot.
  for (int slot = 1; slot <= kSlots; ++slot) {
    const CompanySlot& c = s.slots[slot];
    if (c.price > s.stats.slot[kHighestPriceStat].value && c.active == 1) {
      RecordStat(g, kHighestPriceStat, c.price, c.companyName);
    }
    if (c.dividend > s.stats.slot[kHighestDividendStat].value && c.active == 1) {
      RecordStat(g, kHighestDividendStat, c.dividend, c.companyName);
    }
  }

  PressReturn(con);
}
