#include "market/daily_news.h"

#include <array>
#include <iterator>
#include <span>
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

constexpr int kRetailSector = 7;
constexpr int kCarSector = 9;

struct NewsDay {
  Game& g;
  bool newsReported = false;
  int feelgoodSlot = 0;
};

// What an event asks of the listed slot its number names, beyond being listed.
enum class Needs { kNothing, kLowDividend, kVolatile, kVolatileRetail, kVolatileCar, kNotFeelgood };

// What an event does to that slot.
enum class Effect {
  kPrice,              // price + amount
  kPriceByVolatility,  // price + amount * (3 + volatility), a volatility of 6 as 5
  kTrend,              // dividendTrend + amount
  kFeelgood,           // price + amount, and the slot is today's Feelgood slot
  kBonusDividend,      // BonusDividend, which writes its own lines
};

struct NewsEvent {
  int odds;  // a draw from 1 to odds names the slot; 0: the number of the event before
  Needs needs;
  Effect effect;
  float amount;
  int colour;
  const char* message;  // "#" stands for the company's name, "@" for a surname written for it
};

// The sixteen random events, in the order of their draws and their lines.
// The window display and the go-faster stripes share one number; a slot has
// one sector, so at most one of them strikes.
constexpr NewsEvent kNewsEvents[] = {
    {64, Needs::kNothing, Effect::kPriceByVolatility, 1, kLightGreen, "Soaring price! Only on #"},
    {64, Needs::kNothing, Effect::kPriceByVolatility, -1, kLightRed, "Price collapse on #"},
    {15, Needs::kLowDividend, Effect::kPrice, -6, kLightRed,
     "Low dividend causes price fall for #"},
    {64, Needs::kNothing, Effect::kTrend, -0.3f, kLightRed, "Dividend fall on #"},
    {64, Needs::kNothing, Effect::kTrend, 0.4f, kLightGreen,
     "Record high profits! Dividend rise for #"},
    {700, Needs::kNothing, Effect::kTrend, -0.4f, kLightRed,
     "Record low profits!! Dividend fall on #"},
    {700, Needs::kNothing, Effect::kTrend, 0.3f, kLightGreen, "Dividend rise for #"},
    {1000, Needs::kNothing, Effect::kTrend, 0.3f, kLightGreen,
     "Shareholders protest causes dividend rise for #"},
    {790, Needs::kNothing, Effect::kBonusDividend, 0, kLightGreen, ""},
    {126, Needs::kNothing, Effect::kFeelgood, 4, kLightGreen, "Feelgood factor helps #"},
    {126, Needs::kNotFeelgood, Effect::kPrice, -4, kLightRed,
     "Lack of confidence reduces price of #"},
    {826, Needs::kNothing, Effect::kPrice, 5, kLightGreen,
     "Egyptian oil baron's spending boosts #"},
    {866, Needs::kNothing, Effect::kPrice, -5, kLightRed, "Chairman Bob @ of # resigns!!"},
    {890, Needs::kVolatile, Effect::kPrice, 5, kLightGreen, "New product line boosts the #!!"},
    {900, Needs::kVolatileRetail, Effect::kPrice, 5, kLightGreen,
     "Outstanding window display boosts the #!!"},
    {0, Needs::kVolatileCar, Effect::kPrice, 5, kLightGreen,
     "Outstanding go-faster stripes boost the #!!"},
};

bool Meets(const NewsDay& day, Needs needs, int slot) {
  const CompanySlot& c = day.g.state.slots[slot];
  switch (needs) {
    case Needs::kNothing:
      return true;
    case Needs::kLowDividend:
      return c.dividend < 0.4f;
    case Needs::kVolatile:
      return c.volatility > 2;
    case Needs::kVolatileRetail:
      return c.volatility > 2 && c.sectorIndex == kRetailSector;
    case Needs::kVolatileCar:
      return c.volatility > 2 && c.sectorIndex == kCarSector;
    case Needs::kNotFeelgood:
      return slot != day.feelgoodSlot;
  }
  return false;
}

// A message cut at its "#" and "@": the texts between them and what goes
// in each gap, worked out once when the program is built.
struct MessageParts {
  std::string_view texts[3];
  char gaps[2] = {};
  int gapCount = 0;
};

constexpr MessageParts SplitMessage(std::string_view message) {
  MessageParts m;
  std::size_t start = 0;
  for (std::size_t i = 0; i < message.size(); ++i) {
    if (message[i] != '#' && message[i] != '@') continue;
    m.texts[m.gapCount] = message.substr(start, i - start);
    m.gaps[m.gapCount++] = message[i];
    start = i + 1;
  }
  m.texts[m.gapCount] = message.substr(start);
  return m;
}

constexpr std::size_t kEventCount = std::size(kNewsEvents);

constexpr std::array<MessageParts, kEventCount> kMessageParts = [] {
  std::array<MessageParts, kEventCount> parts{};
  for (std::size_t i = 0; i < kEventCount; ++i) parts[i] = SplitMessage(kNewsEvents[i].message);
  return parts;
}();

static_assert(kMessageParts[12].gapCount == 2 && kMessageParts[12].gaps[0] == '@',
              "the chairman's line names him before his company");

// The event's line, its message with the names put in, written as one item
// straight into the screen: no text is built for it.
void Report(NewsDay& day, const NewsEvent& e, const CompanySlot& c, std::string_view surname) {
  const MessageParts& m = kMessageParts[static_cast<std::size_t>(&e - kNewsEvents)];
  std::string_view parts[5];
  std::size_t count = 0;
  for (int gap = 0; gap < m.gapCount; ++gap) {
    parts[count++] = m.texts[gap];
    parts[count++] = m.gaps[gap] == '#' ? std::string_view(c.companyName) : surname;
  }
  parts[count++] = m.texts[m.gapCount];
  Console& con = day.g.console;
  SetColour(con, e.colour);
  EndLine(con);
  PrintParts(con, std::span(parts, count));
  EndLine(con);
  day.newsReported = true;
}

void Strike(NewsDay& day, const NewsEvent& e, int slot) {
  CompanySlot& c = day.g.state.slots[slot];
  if (e.effect == Effect::kBonusDividend) {
    BonusDividend(day.g, slot);
    day.newsReported = true;
    return;
  }
  // The chairman's name is shown only when the event strikes.
  const MessageParts& m = kMessageParts[static_cast<std::size_t>(&e - kNewsEvents)];
  const bool named = m.gaps[0] == '@' || m.gaps[1] == '@';
  Report(day, e, c, named ? std::string_view(RandomSurname(day.g)) : std::string_view());
  switch (e.effect) {
    case Effect::kPrice:
      c.price = c.price + e.amount;
      break;
    case Effect::kPriceByVolatility:
      c.price = c.price + 3 * e.amount + e.amount * static_cast<float>(c.volatility);
      if (c.volatility > 5) c.price = c.price - e.amount;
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

// The chairman's line is the one strike that draws (his name; a bonus
// dividend draws nothing).
constexpr std::size_t kChairman = 12;

constexpr bool OnlyTheChairmanIsNamed() {
  for (std::size_t i = 0; i < kEventCount; ++i) {
    const MessageParts& m = kMessageParts[i];
    if ((m.gaps[0] == '@' || m.gaps[1] == '@') != (i == kChairman)) return false;
  }
  return true;
}
static_assert(OnlyTheChairmanIsNamed(), "no strike but the chairman's draws");

// The numbers of events [from, to), in order; an event of odds 0 takes the
// number of the event before it.
void DrawEventNumbers(NewsDay& day, std::size_t from, std::size_t to, int* numbers) {
  for (std::size_t i = from; i < to; ++i) {
    const int odds = kNewsEvents[i].odds;
    numbers[i] = odds != 0 ? DrawNumber(day.g.console, odds) : numbers[i - 1];
  }
}

// Unrolled, the loop knows each event's needs and effect where it tests it:
// their switches fold away, so a strike, rare and random, takes no branch on
// which event it is.
void TestEvents(NewsDay& day, std::size_t from, std::size_t to, const int* numbers) {
#pragma GCC unroll 16
  for (std::size_t i = from; i < to; ++i) {
    const int slot = numbers[i];
    if (slot > kSlots || day.g.state.slots[slot].active != 1) continue;
    const NewsEvent& e = kNewsEvents[i];
    if (Meets(day, e.needs, slot)) Strike(day, e, slot);
  }
}

void RandomEvents(NewsDay& day) {
  // The numbers of the events up to the chairman's are all written before
  // they are tested, and then the rest: the same draws in the same order as
  // number, test, number, test, as no test or strike before his draws. The
  // tests, whose outcomes are random, then wait on no draw, and the draws on
  // no test.
  int numbers[kEventCount];
  DrawEventNumbers(day, 0, kChairman + 1, numbers);
  TestEvents(day, 0, kChairman + 1, numbers);
  DrawEventNumbers(day, kChairman + 1, kEventCount, numbers);
  TestEvents(day, kChairman + 1, kEventCount, numbers);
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
  int freeSlot = 0;
  int activeCount = 0;
  SetColour(con, kGoodNewsColour);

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
  if (bankruptcyTested) SetColour(con, kBadNewsColour);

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

  // Both numbers are written every day, free slot or not; a company wins over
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
    SetColour(con, kQuietColour);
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

}  // namespace tickerhouse
