/*
 * Runs the whole News screen, from bankruptcy tests through foundings and events to the daily
 * drift and the records. A test sets up the slots, describes the day's draws in a Day, lets Script
 * queue them, and has RunDay play the screen and check that the queue is used up exactly. Slots
 * must be set up before Script is called, because it counts drift steps from their volatilities. A
 * rule that takes one draw too many or too few thus fails even when the screen looks right. The
 * last test uses the game's own generator instead and checks rules that must hold on each day of a
 * long run.
 */
#include "market/daily_news.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/stats.h"
#include "market/company_lifecycle.h"
#include "market/market_index.h"
#include "records/stats_book.h"
#include "support/test_game.h"

namespace tickerhouse {

namespace {

// The odds of events 1 to 15; event 16 shares the number of event 15.
constexpr int kEventOdds[16] = {0,    64,  64,  15,  64,  64,  700, 700,
                                1000, 790, 126, 126, 826, 866, 890, 900};
// As a formation or trust draw this founds nothing, since a founding needs the number 1.
constexpr float kHigh = 0.9999f;  // a draw that gives the top number
// Number 500 of 1000 lies in the middle band of both drift draws, so neither price nor trend moves
// and the effects of events can be checked exactly.
const float kNeutral = DrawFor(500, 1000);

// The draws of one News screen, in the order the screen makes them.
struct Day {
  // A listed slot priced below 77 is tested, and Script doesn't work this out: the test must
  // supply one number for each such slot.
  std::vector<int> bankruptcy;  // one draw from 1 to 100 per test
  float formation = kHigh;
  float trust = kHigh;
  // A new company takes three draws: sector, surname and volatility. A unit trust has no sector to
  // draw and takes two.
  std::vector<float> founding;
  // The number drawn is the slot the event strikes. Events left out of the map draw their top
  // number, and as the smallest odds are 15 and there are 8 slots, that strikes nobody.
  std::map<int, int> events;  // event number -> its draw
  int chairman = 0;           // surname written when event 13 strikes
  // Script reads the volatilities before the founding happens, so the test gives the difference: 2
  // for a new volatility of 2 in a never-filled slot, or 4 - 2 = 2 when a 4 replaces a 2.
  int extraSteps = 0;         // drift steps of a slot founded today
};

// Queues a day; the drift steps are counted from the slots as they stand.
int Script(TestGame& t, const Day& d) {
  // The result is the number of values this call adds, whatever was queued before.
  const int before = static_cast<int>(t.scripted.values.size());
  for (int b : d.bankruptcy) t.Draws({DrawFor(b, 100)});
  // Both numbers are drawn before any founding draws, even when the first already founds a
  // company.
  t.Draws({d.formation, d.trust});
  for (float f : d.founding) t.Draws({f});
  for (int e = 1; e <= 15; ++e) {
    const auto hit = d.events.find(e);
    t.Draws({DrawFor(hit == d.events.end() ? kEventOdds[e] : hit->second, kEventOdds[e])});
    // The surname is drawn straight after event 13's own number, before event 14, and only when
    // the event strikes a listed company.
    if (e == 13 && d.chairman != 0) t.Draws({DrawFor(d.chairman, 336)});
  }
  int steps = d.extraSteps;
  // Closed slots count too, since they keep their volatility and still use up drift draws. A
  // never-filled slot has volatility 0 and adds nothing.
  for (int s = 1; s <= kSlots; ++s) steps += t.state().slots[s].volatility;
  // Each drift step takes one draw for the price and one for the trend.
  for (int i = 0; i < 2 * steps; ++i) t.Draws({kNeutral});
  // The empty line answers the "Press RETURN" prompt at the end of the screen.
  t.Lines({""});
  return static_cast<int>(t.scripted.values.size()) - before;
}

void TwoPlayers(TestGame& t) {
  t.LoadBuiltInData();
  GameState& s = t.state();
  s.numPlayers = 2;
  s.players[1] = {"Ann", 10000};
  s.players[2] = {"Bob", 10000};
  s.day = 1;
}

// The name is built from the sector table, so the built-in data must be loaded first, which
// TwoPlayers does. At price 100 and no trend, the dividend of 2 is what the drift works out again,
// so a quiet day leaves it unchanged.
CompanySlot& List(TestGame& t, int slot, float price, int volatility, int sector = 1) {
  GameState& s = t.state();
  CompanySlot& c =
      ListSlot(s, slot, "Cage " + s.sectors[sector].sectorName + " Company", sector, price, 2);
  c.volatility = volatility;
  return c;
}

// Runs the day and checks that every scripted draw, and no other, was made.
void RunDay(TestGame& t, int expectDraws) {
  // The counter runs on over several days in one game, so the day's draws are taken as a
  // difference.
  const int start = t.scripted.draws;
  DailyNews(t.game);
  EXPECT_EQ(t.scripted.draws - start, expectDraws);
  // A value left over would be taken by the next day's first draw and shift all that follow.
  EXPECT_TRUE(t.scripted.values.empty());
  EXPECT_TRUE(t.keyboard.Empty());
}

std::string Row(TestGame& t, int row) {
  return TrimmedRow(t.con().screen, row);
}

bool Shows(TestGame& t, const std::string& text) {
  return ScreenText(t.con().screen).find(text) != std::string::npos;
}

}  // namespace

TEST(DailyNews, QuietDayReportsNoNews) {
  TestGame t;
  TwoPlayers(t);
  List(t, 1, 100, 2);
  RunDay(t, Script(t, {}));
  EXPECT_EQ(Row(t, 1), "News");
  EXPECT_EQ(CellColour(t.con().screen, 1, 1), 7);
  EXPECT_EQ(Row(t, 2), "");
  EXPECT_EQ(Row(t, 3), "No news reported.");
  EXPECT_EQ(CellColour(t.con().screen, 3, 1), 9);
  EXPECT_EQ(Row(t, 4), "Press RETURN to continue");
}

TEST(DailyNews, EachEventFiresWithItsColourMessageAndEffect) {
  struct Case {
    int event, sector, volatility;
    float dividend;
    int colour;
    std::string message;  // "" when the event must not strike
    float priceChange, trendChange;
  };
  // Besides the effects, the rows hold the limits: event 3 strikes at a dividend of 0.3 but not
  // 0.4, and event 14 at volatility 3 but not 2. Events 15 and 16 share one number and are told
  // apart by sector, 7 or 9; sector 8 gets neither, even at volatility 6.
  const Case cases[] = {
      {1, 1, 4, 2, 10, "Soaring price! Only on Cage Oil Company", 7, 0},
      {1, 1, 6, 2, 10, "Soaring price! Only on Cage Oil Company", 8, 0},
      {2, 1, 2, 2, 12, "Price collapse on Cage Oil Company", -5, 0},
      {2, 1, 6, 2, 12, "Price collapse on Cage Oil Company", -8, 0},
      {3, 1, 2, 0.3f, 12, "Low dividend causes price fall for Cage Oil Company", -6, 0},
      {3, 1, 2, 0.4f, 0, "", 0, 0},
      {4, 1, 2, 2, 12, "Dividend fall on Cage Oil Company", 0, -0.3f},
      {5, 1, 2, 2, 10, "Record high profits! Dividend rise for Cage Oil Company", 0, 0.4f},
      {6, 1, 2, 2, 12, "Record low profits!! Dividend fall on Cage Oil Company", 0, -0.4f},
      {7, 1, 2, 2, 10, "Dividend rise for Cage Oil Company", 0, 0.3f},
      {8, 1, 2, 2, 10, "Shareholders protest causes dividend rise for Cage Oil Company", 0, 0.3f},
      {9, 1, 2, 2, 10, "Cage Oil Company pay a bonus dividend of  0.7 p", 0, 0},
      {10, 1, 2, 2, 10, "Feelgood factor helps Cage Oil Company", 4, 0},
      {11, 1, 2, 2, 12, "Lack of confidence reduces price of Cage Oil Company", -4, 0},
      {12, 1, 2, 2, 10, "Egyptian oil baron's spending boosts Cage Oil Company", 5, 0},
      {13, 1, 2, 2, 12, "Chairman Bob Abrahams of Cage Oil Company resigns!!", -5, 0},
      {14, 1, 3, 2, 10, "New product line boosts the Cage Oil Company!!", 5, 0},
      {14, 1, 2, 2, 0, "", 0, 0},
      {15, 7, 3, 2, 10, "Outstanding window display boosts the Cage Retail Company!!", 5, 0},
      {15, 7, 2, 2, 0, "", 0, 0},
      {15, 9, 3, 2, 10, "Outstanding go-faster stripes boost the Cage Car Company!!", 5, 0},
      {15, 9, 2, 2, 0, "", 0, 0},
      {15, 8, 6, 2, 0, "", 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "event " << k.event << " sector " << k.sector
                                    << " volatility " << k.volatility);
    TestGame t;
    TwoPlayers(t);
    CompanySlot& c = List(t, 3, 100, k.volatility, k.sector);
    c.dividend = k.dividend;
    t.state().holdings[3][1] = 3;
    Day day;
    // Number 3 points the event at slot 3, where the company was listed.
    day.events[k.event] = 3;
    if (k.event == 13) day.chairman = 2;
    RunDay(t, Script(t, day));
    EXPECT_EQ(c.price, 100 + k.priceChange);
    EXPECT_EQ(c.dividendTrend, k.trendChange);
    if (k.message.empty()) {
      EXPECT_EQ(Row(t, 3), "No news reported.");
      EXPECT_EQ(Row(t, 4), "Press RETURN to continue");
    } else {
      EXPECT_EQ(Row(t, 3), "");
      // An event message follows an empty row, which moves the prompt down to row 6.
      EXPECT_EQ(Row(t, 4), k.message);
      EXPECT_EQ(CellColour(t.con().screen, 4, 1), k.colour);
      EXPECT_EQ(Row(t, 6), "Press RETURN to continue");
    }
    // Only the bonus dividend pays: two thirds of a penny on each of 3 shares.
    EXPECT_EQ(t.state().players[1].money, k.event == 9 ? 10002 : 10000);
  }
}

TEST(DailyNews, EventOnAnEmptySlotDoesNothingButDraw) {
  TestGame t;
  TwoPlayers(t);
  List(t, 1, 100, 2);
  // The price is below 77, yet no bankruptcy draw is queued: a closed slot isn't tested.
  t.state().slots[5].price = 50;  // closed
  t.state().slots[5].volatility = 3;
  Day day;
  // Slots 8 and 6 were never filled. Event 13 finds no company in slot 6, so no surname is queued,
  // and RunDay would notice if one were drawn.
  day.events = {{1, 5}, {2, 8}, {13, 6}};
  RunDay(t, Script(t, day));
  EXPECT_EQ(t.state().slots[5].price, 50);
  EXPECT_EQ(Row(t, 3), "No news reported.");
}

TEST(DailyNews, FeelgoodShieldsItsSlotFromLackOfConfidence) {
  TestGame t;
  TwoPlayers(t);
  CompanySlot& a = List(t, 2, 100, 2);
  CompanySlot& b = List(t, 4, 100, 2);
  b.companyName = "Dyer Gas Company";
  Day day;
  // Both events name slot 2. The later one is dropped, so the price ends at 104 and not back at
  // 100.
  day.events = {{10, 2}, {11, 2}};
  RunDay(t, Script(t, day));
  EXPECT_EQ(a.price, 104);
  EXPECT_EQ(Row(t, 4), "Feelgood factor helps Cage Oil Company");
  EXPECT_FALSE(Shows(t, "Lack of confidence"));

  TestGame u;
  TwoPlayers(u);
  List(u, 2, 100, 2);
  CompanySlot& other = List(u, 4, 100, 2);
  // With the second event aimed at slot 4 the shield doesn't apply: 100 - 4 = 96.
  day.events = {{10, 2}, {11, 4}};
  RunDay(u, Script(u, day));
  EXPECT_EQ(other.price, 96);
  EXPECT_EQ(Row(u, 6), "Lack of confidence reduces price of Cage Oil Company");
}

TEST(DailyNews, OvervaluedCompanyIsBoughtBackAfterItsStreak) {
  struct Case {
    float trend, dividend;  // with price 100 the dividend is 2 + trend
    int buyBackDay;
  };
  // A dividend of 0.2 or 0.39 adds 2 to the streak each day and 0.7 adds 1; the buy-back comes
  // once the streak passes 6. Steps of 2 run 2, 4, 6, 8 and close on day 4, while steps of 1 reach
  // 7 on day 7. Neutral drift keeps the dividend the same from day to day.
  for (const Case& k :
       {Case{-1.8f, 0.2f, 4}, Case{-1.3f, 0.7f, 7}, Case{-1.61f, 0.389999926f, 4}}) {
    SCOPED_TRACE(k.trend);
    TestGame t;
    TwoPlayers(t);
    CompanySlot& c = List(t, 1, 100, 2);
    c.dividendTrend = k.trend;
    c.dividend = k.dividend;
    t.state().holdings[1][2] = 10;
    for (int d = 1; d <= k.buyBackDay; ++d) {
      Day day;
      if (d == k.buyBackDay) day.events[1] = 1;  // the buy-back comes before the events
      RunDay(t, Script(t, day));
      ASSERT_EQ(c.active, d == k.buyBackDay ? 0 : 1) << "day " << d;
    }
    EXPECT_EQ(Row(t, 4), "Cage Oil Company buy back their shares @  99  p and close.");
    EXPECT_FALSE(Shows(t, "Soaring"));
    // Bob's 10 shares are bought at 100 - 1 = 99 pence: 10000 + 990.
    EXPECT_EQ(t.state().players[2].money, 10990);
    EXPECT_EQ(t.state().holdings[1][2], 0);
    EXPECT_EQ(c.price, 100);
    // The buy-back clears the trend, and the same day's drift then works the dividend out afresh
    // as 2% of 100.
    EXPECT_EQ(c.dividend, 2);
    EXPECT_EQ(c.overvaluedStreak, 0);
  }
}

TEST(DailyNews, SurveyKeepsOrResetsTheStreak) {
  struct Case {
    int streak;
    float price, dividend;
    int expect;
  };
  // The limits meet here: price 96 still counts but 95 resets the streak, and a dividend of 1.09
  // still adds 1 but 1.1 resets it. In the last row 6 + 1 = 7 passes the limit, so the company is
  // closed and its streak reads 0.
  const Case cases[] = {
      {0, 100, 0.3f, 2}, {0, 100, 0.7f, 1}, {3, 96, 0.39f, 5},
      {5, 100, 1.1f, 0}, {5, 95, 0.3f, 0},  {6, 120, 1.09f, 7},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.streak << " " << k.price << " " << k.dividend);
    TestGame t;
    TwoPlayers(t);
    List(t, 1, 100, 2);
    CompanySlot& c = List(t, 2, k.price, 2);
    c.dividend = k.dividend;
    c.overvaluedStreak = k.streak;
    const bool boughtBack = k.expect > 6;
    RunDay(t, Script(t, {}));
    EXPECT_EQ(c.overvaluedStreak, boughtBack ? 0 : k.expect);
    EXPECT_EQ(c.active, boughtBack ? 0 : 1);
  }
}

TEST(DailyNews, FailedCompanyIsReplacedOnTheSameScreen) {
  TestGame t;
  TwoPlayers(t);
  List(t, 1, 76, 2);
  List(t, 2, 100, 3).companyName = "Dyer Gas Company";
  t.state().holdings[1][1] = 10;
  Day day;
  // 19 is the highest number that still fails at price 76 and volatility 2.
  day.bankruptcy = {19};
  day.formation = DrawFor(1, 2);  // one company left: odds of 2
  day.founding = {DrawFor(7, 9), DrawFor(1, 336), 0.5f};
  day.extraSteps = 2;  // volatility 4 in place of 2
  // Events come after the founding, so number 1 strikes the new company in slot 1, not the one
  // that failed. Its volatility of 4 makes the rise 7, giving 107.
  day.events[1] = 1;
  RunDay(t, Script(t, day));
  EXPECT_EQ(Row(t, 3), "");
  EXPECT_EQ(Row(t, 4), "Cage Oil Company goes bankrupt!!!");
  EXPECT_EQ(Row(t, 5), "(Bad news for Ann...)");
  EXPECT_EQ(Row(t, 6), "New company formed!!");
  EXPECT_EQ(CellColour(t.con().screen, 6, 1), 12);
  // The event message follows the founding line directly, with no empty row between them.
  EXPECT_EQ(Row(t, 7), "Soaring price! Only on Abel Retail Company");
  EXPECT_EQ(Row(t, 9), "Press RETURN to continue");
  const CompanySlot& c = t.state().slots[1];
  EXPECT_EQ(c.active, 1);
  EXPECT_EQ(c.volatility, 4);
  EXPECT_EQ(c.price, 107);
  EXPECT_EQ(t.state().holdings[1][1], 0);
}

TEST(DailyNews, FoundingLineIsRedOnceABankruptcyTestHasRun) {
  struct Case {
    float price;  // slot 1; below 77 it is tested
    int colour;
  };
  for (const Case& k : {Case{76, 12}, Case{77, 10}}) {
    SCOPED_TRACE(k.price);
    TestGame t;
    TwoPlayers(t);
    List(t, 1, k.price, 2);
    List(t, 2, 100, 2);
    Day day;
    // A draw of 100 lets the company survive: the test having run is enough to turn the founding
    // line red. At 77 there is no test, so a queued draw would be left over or shift the rest.
    if (k.price < 77) day.bankruptcy = {100};
    day.formation = DrawFor(1, 14);
    day.founding = {DrawFor(1, 9), DrawFor(1, 336), 0.0f};
    day.extraSteps = 2;
    RunDay(t, Script(t, day));
    EXPECT_EQ(Row(t, 3), "New company formed!!");
    EXPECT_EQ(CellColour(t.con().screen, 3, 1), k.colour);
    EXPECT_EQ(Row(t, 4), "Press RETURN to continue");
    EXPECT_EQ(t.state().slots[3].companyName, "Abel Oil Company");
  }
}

TEST(DailyNews, FormationOddsFollowTheActiveCount) {
  struct Case {
    int active, odds;
  };
  // For odds of 14 the founding case draws 0.999 / 14, about 0.0714, which gives number 1. If the
  // game used 16 instead, 0.0714 x 16 = 1.14 would give number 2 and found nothing. The other
  // case, just over one in odds, catches a mistake in the other direction.
  const Case cases[] = {{0, 14}, {1, 2}, {2, 14}, {4, 14}, {5, 16}, {7, 16}};
  for (const Case& k : cases) {
    for (bool formed : {true, false}) {
      SCOPED_TRACE(testing::Message() << k.active << " listed, formed " << formed);
      TestGame t;
      TwoPlayers(t);
      for (int s = 1; s <= k.active; ++s) List(t, s, 100, 2);
      Day day;
      // Just under and just over one in odds: only these odds split them.
      day.formation = (formed ? 0.999f : 1.001f) / static_cast<float>(k.odds);
      if (formed) day.founding = {DrawFor(1, 9), DrawFor(1, 336), 0.0f};
      if (formed) day.extraSteps = 2;
      RunDay(t, Script(t, day));
      // Slots are listed from 1 upwards, so the first free one is the slot after the last listed.
      EXPECT_EQ(t.state().slots[k.active + 1].active, formed ? 1 : 0);
      EXPECT_EQ(Row(t, 3), formed ? "New company formed!!" : "No news reported.");
    }
  }
}

TEST(DailyNews, FormationNumbersAreDrawnEvenWithNoFreeSlot) {
  TestGame t;
  TwoPlayers(t);
  for (int s = 1; s <= kSlots; ++s) List(t, s, 100, 2);
  Day day;
  // Both numbers are 1 and would each found something if a slot were free.
  day.formation = DrawFor(1, 16);
  day.trust = DrawFor(1, 50);
  const int draws = Script(t, day);
  // 2 formation numbers, 15 events, and 8 slots x 2 steps x 2 draws = 32 for the drift.
  EXPECT_EQ(draws, 2 + 15 + 32);
  RunDay(t, draws);
  EXPECT_EQ(Row(t, 3), "No news reported.");
}

TEST(DailyNews, CompanyWinsOverTrust) {
  TestGame t;
  TwoPlayers(t);
  List(t, 1, 100, 2);
  Day day;
  day.formation = DrawFor(1, 2);
  day.trust = DrawFor(1, 50);
  // Three founding draws are queued, as for a company. If the trust were founded instead, it would
  // take two and the count would be wrong.
  day.founding = {DrawFor(2, 9), DrawFor(1, 336), 0.0f};
  day.extraSteps = 2;
  RunDay(t, Script(t, day));
  EXPECT_EQ(Row(t, 3), "New company formed!!");
  EXPECT_FALSE(Shows(t, "unit trust"));
  EXPECT_EQ(t.state().slots[2].companyName, "Abel Chemical Company");
  EXPECT_EQ(t.state().slots[2].isUnitTrust, 0);
}

TEST(DailyNews, TrustIsPricedFromYesterdaysIndex) {
  TestGame t;
  TwoPlayers(t);
  List(t, 1, 100, 2);
  t.state().day = 2;
  // On day 2 the latest entry is 5142.9, and 5142.9 / 50 is cut to 102. Using the first entry
  // would give 100.
  t.state().indexHistory = {5000, 5142.9f};
  Day day;
  day.trust = DrawFor(1, 50);
  day.founding = {DrawFor(1, 336), 0.0f};
  day.extraSteps = 2;
  RunDay(t, Script(t, day));
  EXPECT_EQ(Row(t, 3), "New unit trust formed!!");
  EXPECT_EQ(CellColour(t.con().screen, 3, 1), 10);
  const CompanySlot& c = t.state().slots[2];
  EXPECT_EQ(c.companyName, "Abel Unit Trust");
  EXPECT_EQ(c.sectorIndex, kUnitTrustSector);
  EXPECT_EQ(c.price, 102);
  EXPECT_EQ(c.dividend, 2.04f);
}

TEST(DailyNews, CapLineAloneIsNews) {
  TestGame t;
  TwoPlayers(t);
  // The drift works the dividend out as 2% of 60 = 1.2. That is above the 0.3 allowed below a
  // price of 68, so the cap line appears; the 0.2 cap applies below 55.
  List(t, 1, 60, 2);  // tested for bankruptcy, survives
  Day day;
  day.bankruptcy = {100};
  RunDay(t, Script(t, day));
  EXPECT_EQ(Row(t, 4), "Dividends for failing Cage Oil Company capped at 0.3 p");
  EXPECT_FALSE(Shows(t, "No news reported."));
  EXPECT_EQ(t.state().slots[1].dividend, 0.3f);
}

TEST(DailyNews, RecordsGoToTheDaysHighestListedSlot) {
  struct Case {
    float priceRecord, dividendRecord;
    float expectPrice;
    std::string priceHolder;
    float expectDividend;
    std::string dividendHolder;
  };
  // Records are taken after the drift. List sets each dividend to 2, and the drift turns slot 5's
  // into 120 x 0.02 + 1.9, ahead of slot 3's 3.4 + 0.5 = 3.9.
  const float best = 4.29999971f;  // slot 5: 2.4 + 1.9 in single precision
  const Case cases[] = {
      // Slots 2 and 3 tie at 170: the lower slot holds it.
      {150, 2.5f, 170, "Two Oil Company  2026", best, "Five Oil Company  2026"},
      // An equal value never replaces a record.
      {170, best, 170, "Old", best, "Old"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.priceRecord);
    TestGame t;
    TwoPlayers(t);
    StatsBook& book = t.state().stats;
    // Entry 4 of the book holds the price record and entry 8 the dividend record.
    book.slot[4] = {"Old", k.priceRecord};
    book.slot[8] = {"Old", k.dividendRecord};
    const char* names[] = {"", "One", "Two", "Three", "Four", "Five"};
    const float prices[] = {0, 160, 170, 170, 500, 120};
    const float trends[] = {0, 0, 0, 0.5f, 5, 1.9f};
    for (int s = 1; s <= 5; ++s) {
      CompanySlot& c = List(t, s, prices[s], 2);
      c.companyName = std::string(names[s]) + " Oil Company";
      c.dividendTrend = trends[s];
    }
    // Its price of 500 and dividend of 10 + 5 = 15 would win both records if closed slots counted.
    t.state().slots[4].active = 0;  // closed: never a record
    t.state().slots[4].sectorIndex = 0;
    RunDay(t, Script(t, {}));
    EXPECT_EQ(book.slot[4].value, k.expectPrice);
    EXPECT_EQ(book.slot[4].holder, k.priceHolder);
    EXPECT_EQ(book.slot[8].value, k.expectDividend);
    EXPECT_EQ(book.slot[8].holder, k.dividendHolder);
  }
}

TEST(DailyNews, LongRunKeepsTheMarketsInvariants) {
  // No draws are scripted here; the generator runs from a fixed seed, so a failure can be
  // repeated.
  TestGame t(true, 7);
  TwoPlayers(t);
  GameState& s = t.state();
  for (int slot = 1; slot <= 4; ++slot) NewCompany(t.game, slot);
  int foundings = 0, closings = 0;
  for (int day = 1; day <= 1500; ++day) {
    s.day = day;
    // The players keep a few shares of every listed slot.
    for (int slot = 1; slot <= kSlots; ++slot) {
      // Even slots go to Ann and odd slots to Bob, so a slot that closes has shares to clear and
      // the holdings check below has something to catch.
      if (s.slots[slot].active == 1) s.holdings[slot][1 + slot % 2] += 1;
    }
    int listedBefore = 0;
    for (int slot = 1; slot <= kSlots; ++slot) listedBefore += s.slots[slot].active;
    t.Lines({""});
    DailyNews(t.game);
    // The index comes after the day's news, so a trust founded tomorrow is priced from it.
    ComputeIndex(t.game);
    int listedAfter = 0;
    for (int slot = 1; slot <= kSlots; ++slot) {
      const CompanySlot& c = s.slots[slot];
      listedAfter += c.active;
      // The floor of 7 holds for closed and never-filled slots as well, so there is no test of
      // active here.
      ASSERT_GE(c.price, 7) << "day " << day << " slot " << slot;
      ASSERT_EQ(c.price, std::floor(c.price));
      ASSERT_GE(c.dividend, 0);
      if (c.active == 0) {
        ASSERT_EQ(c.sectorIndex, 0);
        ASSERT_EQ(s.holdings[slot][1] + s.holdings[slot][2], 0);
      }
    }
    // These are net counts: a day with one closing and one founding leaves the number listed
    // unchanged and adds to neither.
    foundings += listedAfter > listedBefore;
    closings += listedAfter < listedBefore;
    const float index = s.indexHistory[day];
    // The index is kept to one decimal. The right side is multiplied in single precision, which
    // rounds away the error of storing a decimal: 5142.9 is stored slightly low, yet gives exactly
    // 51429.
    ASSERT_EQ(std::nearbyint(index * 10.0), index * 10.0f) << "day " << day;
    ASSERT_GT(index, 0);
    ASSERT_EQ(Row(t, 1), "News");
  }
  // One entry for each of the 1500 days, plus entry 0 from before the first.
  EXPECT_EQ(s.indexHistory.size(), 1501u);
  // The run has seen the market turn over, not stand still.
  EXPECT_GT(foundings, 5);
  EXPECT_GT(closings, 5);
}

}  // namespace tickerhouse
