#include "market/daily_news.h"

#include <string>
#include <string_view>

#include "console/devices.h"
#include "console/screen.h"
#include "core/game.h"
#include "core/queries.h"
#include "core/screen_routines.h"
#include "core/stats.h"
#include "market/company_lifecycle.h"
#include "market/daily_drift.h"

namespace tickerhouse {

namespace {

// A listed company priced below this is tested for bankruptcy.
constexpr float kBankruptcyTestPrice = 77;
// A dividend below kWeakDividend on a price above kOvervaluedPrice makes a
// day overvalued; below kLowDividend it counts twice. A streak of more than
// kBuyBackStreak such days in a row ends in a buy-back.
constexpr float kOvervaluedPrice = 95;
constexpr float kWeakDividend = 1.1f;
constexpr float kLowDividend = 0.4f;
constexpr int kBuyBackStreak = 6;
// One in the formation odds founds a company in a free slot: 14 in a thin
// market, 16 from kCrowdedMarket listed on, and 2 when a single one is listed.
// Else one in kTrustOdds founds a unit trust.
constexpr int kFormationOdds = 14;
constexpr int kCrowdedFormationOdds = 16;
constexpr int kCrowdedMarket = 5;
constexpr int kLoneFormationOdds = 2;
constexpr int kTrustOdds = 50;
// The events on products and shop windows need a volatility above
// kSteadyVolatility; the soaring price and the collapse move a company of
// more than kWildVolatility by one less than its volatility asks.
constexpr int kSteadyVolatility = 2;
constexpr int kWildVolatility = 5;
constexpr int kRetailSector = 7;
constexpr int kCarSector = 9;

// What an event asks of the listed slot its number names, beyond being listed.
enum class Needs { kNothing, kLowDividend, kVolatile, kVolatileRetail, kVolatileCar, kNotFeelgood };

// What an event does to that slot.
enum class Effect {
  kPrice,              // price + amount
  kPriceByVolatility,  // price + amount * (3 + volatility), one less above kWildVolatility
  kTrend,              // dividendTrend + amount
  kFeelgood,           // price + amount, and the slot is today's Feelgood slot
  kBonusDividend,      // BonusDividend, which writes its own lines
};

// The odds of an event that draws no number of its own but takes the one
// of the event before it.
constexpr int kSharedNumber = 0;

struct NewsEvent {
  int odds;  // a draw from 1 to odds names the slot; numbers above 8 name none
  Needs needs;
  Effect effect;
  float amount;
  int colour;
  const char* message;  // "#" stands for the company's name, "@" for a surname drawn for it
};

// The sixteen random events, in the order of their draws and their lines.
// The window display and the go-faster stripes share one number; a slot has
// one sector, so at most one of them strikes.
constexpr NewsEvent kNewsEvents[] = {
    {64, Needs::kNothing, Effect::kPriceByVolatility, 1, kGoodNewsColour,
     "Soaring price! Only on #"},
    {64, Needs::kNothing, Effect::kPriceByVolatility, -1, kBadNewsColour, "Price collapse on #"},
    {15, Needs::kLowDividend, Effect::kPrice, -6, kBadNewsColour,
     "Low dividend causes price fall for #"},
    {64, Needs::kNothing, Effect::kTrend, -0.3f, kBadNewsColour, "Dividend fall on #"},
    {64, Needs::kNothing, Effect::kTrend, 0.4f, kGoodNewsColour,
     "Record high profits! Dividend rise for #"},
    {700, Needs::kNothing, Effect::kTrend, -0.4f, kBadNewsColour,
     "Record low profits!! Dividend fall on #"},
    {700, Needs::kNothing, Effect::kTrend, 0.3f, kGoodNewsColour, "Dividend rise for #"},
    {1000, Needs::kNothing, Effect::kTrend, 0.3f, kGoodNewsColour,
     "Shareholders protest causes dividend rise for #"},
    {790, Needs::kNothing, Effect::kBonusDividend, 0, kGoodNewsColour, ""},
    {126, Needs::kNothing, Effect::kFeelgood, 4, kGoodNewsColour, "Feelgood factor helps #"},
    {126, Needs::kNotFeelgood, Effect::kPrice, -4, kBadNewsColour,
     "Lack of confidence reduces price of #"},
    {826, Needs::kNothing, Effect::kPrice, 5, kGoodNewsColour,
     "Egyptian oil baron's spending boosts #"},
    {866, Needs::kNothing, Effect::kPrice, -5, kBadNewsColour, "Chairman Bob @ of # resigns!!"},
    {890, Needs::kVolatile, Effect::kPrice, 5, kGoodNewsColour, "New product line boosts the #!!"},
    {900, Needs::kVolatileRetail, Effect::kPrice, 5, kGoodNewsColour,
     "Outstanding window display boosts the #!!"},
    {kSharedNumber, Needs::kVolatileCar, Effect::kPrice, 5, kGoodNewsColour,
     "Outstanding go-faster stripes boost the #!!"},
};

struct NewsDay {
  Game& g;
  bool newsReported = false;
  int feelgoodSlot = 0;
};

bool Meets(const NewsDay& day, Needs needs, int slot) {
  const CompanySlot& c = day.g.state.slots[slot];
  switch (needs) {
    case Needs::kNothing:
      return true;
    case Needs::kLowDividend:
      return c.dividend < kLowDividend;
    case Needs::kVolatile:
      return c.volatility > kSteadyVolatility;
    case Needs::kVolatileRetail:
      return c.volatility > kSteadyVolatility && c.sectorIndex == kRetailSector;
    case Needs::kVolatileCar:
      return c.volatility > kSteadyVolatility && c.sectorIndex == kCarSector;
    case Needs::kNotFeelgood:
      return slot != day.feelgoodSlot;
  }
  return false;
}

// The message with the company's name and the surname put in.
std::string NewsLine(std::string_view message, std::string_view name, std::string_view surname) {
  std::string line;
  for (char ch : message) {
    if (ch == '#') {
      line += name;
    } else if (ch == '@') {
      line += surname;
    } else {
      line += ch;
    }
  }
  return line;
}

void Strike(NewsDay& day, const NewsEvent& e, int slot) {
  CompanySlot& c = day.g.state.slots[slot];
  Console& con = day.g.console;
  day.newsReported = true;
  if (e.effect == Effect::kBonusDividend) {
    BonusDividend(day.g, slot);
    return;
  }
  // The chairman's surname is one more draw, made only when his event strikes.
  const bool named = std::string_view(e.message).find('@') != std::string_view::npos;
  const std::string surname = named ? RandomSurname(day.g) : "";
  SetColour(con, e.colour);
  EndLine(con);
  PrintText(con, NewsLine(e.message, c.companyName, surname));
  EndLine(con);
  switch (e.effect) {
    case Effect::kPrice:
      c.price = c.price + e.amount;
      break;
    case Effect::kPriceByVolatility:
      c.price = c.price + 3 * e.amount + e.amount * static_cast<float>(c.volatility);
      if (c.volatility > kWildVolatility) c.price = c.price - e.amount;
      break;
    case Effect::kTrend:
      c.dividendTrend = c.dividendTrend + e.amount;
      break;
    case Effect::kFeelgood:
      c.price = c.price + e.amount;
      day.feelgoodSlot = slot;
      break;
    case Effect::kBonusDividend:
      break;
  }
}

// Each event draws its number, in table order, and strikes the listed slot
// the number names if that slot meets its needs.
void RandomEvents(NewsDay& day) {
  int number = 0;
  for (const NewsEvent& e : kNewsEvents) {
    if (e.odds != kSharedNumber) number = DrawNumber(day.g.console, e.odds);
    if (number > kSlots || day.g.state.slots[number].active != 1) continue;
    if (Meets(day, e.needs, number)) Strike(day, e, number);
  }
}

// Cheap companies may fail; a failed slot is free again at once. True when
// any company was tested.
bool BankruptcyTests(NewsDay& day) {
  bool tested = false;
  for (int slot = 1; slot <= kSlots; ++slot) {
    const CompanySlot& c = day.g.state.slots[slot];
    if (c.price < kBankruptcyTestPrice && c.active == 1) {
      tested = true;
      if (BankruptcyCheck(day.g, slot)) day.newsReported = true;
    }
  }
  return tested;
}

// A high price on a weak dividend, day after day, makes a company
// overvalued; any other day starts the count again.
void CountOvervaluedDays(CompanySlot& c) {
  if (c.dividend < kLowDividend) c.overvaluedStreak += 1;
  if (c.dividend < kWeakDividend && c.price > kOvervaluedPrice) {
    c.overvaluedStreak += 1;
  } else {
    c.overvaluedStreak = 0;
  }
}

// Both numbers are drawn every day, free slot or not; a company wins over a
// trust.
void Foundings(NewsDay& day, int freeSlot, int activeCount) {
  Console& con = day.g.console;
  int odds = activeCount >= kCrowdedMarket ? kCrowdedFormationOdds : kFormationOdds;
  if (activeCount == 1) odds = kLoneFormationOdds;
  const int formation = DrawNumber(con, odds);
  const int trust = DrawNumber(con, kTrustOdds);
  if (formation == 1 && freeSlot != 0) {
    day.newsReported = true;
    PrintText(con, "New company formed!!");
    NewCompany(day.g, freeSlot);
  }
  if (trust == 1 && formation != 1 && freeSlot != 0) {
    day.newsReported = true;
    PrintText(con, "New unit trust formed!!");
    NewUnitTrust(day.g, freeSlot);
  }
}

// Each record is compared with the value held at that moment: the day's
// highest wins, and of equals the lower slot.
void DaysRecords(Game& g) {
  GameState& s = g.state;
  for (int slot = 1; slot <= kSlots; ++slot) {
    const CompanySlot& c = s.slots[slot];
    if (c.price > s.stats.slot[kHighestPriceStat].value && c.active == 1) {
      RecordStat(g, kHighestPriceStat, c.price, c.companyName);
    }
    if (c.dividend > s.stats.slot[kHighestDividendStat].value && c.active == 1) {
      RecordStat(g, kHighestDividendStat, c.dividend, c.companyName);
    }
  }
}

}  // namespace

void DailyNews(Game& g) {
  GameState& s = g.state;
  Console& con = g.console;

  ClearScreen(con);
  SetColour(con, kTextColour);
  PrintText(con, "News");
  EndLine(con);
  EndLine(con);

  NewsDay day{g};
  SetColour(con, kGoodNewsColour);
  // The founding line is red once a bankruptcy test has run, whether or not
  // a company failed; green otherwise.
  if (BankruptcyTests(day)) SetColour(con, kBadNewsColour);

  int freeSlot = 0;
  int activeCount = 0;
  for (int slot = 1; slot <= kSlots; ++slot) {
    CompanySlot& c = s.slots[slot];
    if (c.active == 0 && freeSlot == 0) freeSlot = slot;
    if (c.active == 1) ++activeCount;
    CountOvervaluedDays(c);
  }
  Foundings(day, freeSlot, activeCount);

  for (int slot = 1; slot <= kSlots; ++slot) {
    if (s.slots[slot].active == 1 && s.slots[slot].overvaluedStreak > kBuyBackStreak) {
      BuyBackAndClose(g, slot);
      day.newsReported = true;
    }
  }

  RandomEvents(day);

  if (DailyDrift(g)) day.newsReported = true;

  if (!day.newsReported) {
    SetColour(con, kQuietColour);
    PrintText(con, "No news reported.");
  }

  DaysRecords(g);

  PressReturn(con);
}

}  // namespace tickerhouse
