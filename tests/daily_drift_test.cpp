#include "market/daily_drift.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/devices.h"
#include "support/test_game.h"

namespace tickerhouse {

namespace {

const float kNeutral = DrawFor(500, 1000);  // a step that moves nothing

CompanySlot& List(TestGame& t, int slot, float price, float trend, int volatility) {
  CompanySlot& c = ListSlot(t.state(), slot, "Abel Oil Company", 1, price, 0);
  c.dividendTrend = trend;
  c.volatility = volatility;
  return c;
}

void NeutralSteps(TestGame& t, int steps) {
  for (int i = 0; i < 2 * steps; ++i) t.Draws({kNeutral});
}

}  // namespace

TEST(DailyDrift, EachStepMovesPriceAndTrendByItsDraws) {
  struct Case {
    int priceDraw, trendDraw;
    float priceChange, trendChange, dividend;
  };
  // The dividend is 2% of the new price plus the new trend, in single
  // precision: 101 gives 2.02 + 0.1, 99 gives 1.98 - 0.1.
  const Case cases[] = {
      {1, 1, 1, 0.1f, 2.12f}, {281, 250, 1, 0.1f, 2.12f},   {282, 251, 0, 0, 2},
      {720, 750, 0, 0, 2},    {721, 751, -1, -0.1f, 1.88f}, {1000, 1000, -1, -0.1f, 1.88f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.priceDraw);
    TestGame t;
    List(t, 1, 100, 0, 2);
    t.Draws({DrawFor(k.priceDraw, 1000), DrawFor(k.trendDraw, 1000), kNeutral, kNeutral});
    DailyDrift(t.game);
    const CompanySlot& c = t.state().slots[1];
    EXPECT_EQ(c.price, 100 + k.priceChange);
    EXPECT_EQ(c.dividendTrend, k.trendChange);
    EXPECT_EQ(c.dividend, k.dividend);
    EXPECT_EQ(t.scripted.draws, 4);
  }
}

// A stand-in generator may give units outside [0, 1): its draws land outside
// 1..1000 and step as the nearest end of the range does.
TEST(DailyDrift, DrawsOutsideTheRangeStepAsTheNearestEnd) {
  struct Case {
    float priceUnit, trendUnit;
    float priceChange, trendChange;
  };
  const Case cases[] = {
      {1.0f, 1.0f, -1, -0.1f},     // draw 1001
      {2.0f, 2.0f, -1, -0.1f},     // draw 2001
      {2.0475f, 2.0f, -1, -0.1f},  // draw 2048
      {5.0f, 7.5f, -1, -0.1f},     // far above
      {-0.001f, -0.5f, 1, 0.1f},   // draws 0 and -499
      {-1e6f, -1e6f, 1, 0.1f},     // far below, still a whole draw
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.priceUnit);
    TestGame t;
    List(t, 1, 100, 0, 2);
    t.Draws({k.priceUnit, k.trendUnit, kNeutral, kNeutral});
    DailyDrift(t.game);
    EXPECT_EQ(t.state().slots[1].price, 100 + k.priceChange);
    EXPECT_EQ(t.state().slots[1].dividendTrend, k.trendChange);
  }
}

TEST(DailyDrift, DrawsFollowSlotThenStepThenPriceBeforeTrend) {
  TestGame t;
  List(t, 1, 100, 0, 2);
  List(t, 2, 100, 0, 3);
  // Slot 1: up, then down on price; slot 2 only its second trend draw moves.
  t.Draws({DrawFor(1, 1000), kNeutral, DrawFor(1000, 1000), kNeutral, kNeutral, kNeutral, kNeutral,
           DrawFor(1, 1000), kNeutral, kNeutral});
  DailyDrift(t.game);
  EXPECT_EQ(t.state().slots[1].price, 100);
  EXPECT_EQ(t.state().slots[1].dividendTrend, 0);
  EXPECT_EQ(t.state().slots[2].price, 100);
  EXPECT_EQ(t.state().slots[2].dividendTrend, 0.1f);
  EXPECT_EQ(t.scripted.draws, 10);
}

TEST(DailyDrift, ClosedSlotDrawsWithoutEffectAndNeverFilledSlotDrawsNothing) {
  TestGame t;
  CompanySlot& closed = List(t, 2, 60, -0.5f, 4);
  closed.active = 0;
  closed.sectorIndex = 0;
  for (int i = 0; i < 8; ++i) t.Draws({DrawFor(1, 1000)});  // every step "up"
  EXPECT_FALSE(DailyDrift(t.game));
  EXPECT_EQ(t.scripted.draws, 8);
  EXPECT_EQ(closed.price, 60);
  EXPECT_EQ(closed.dividendTrend, -0.5f);
  EXPECT_EQ(closed.dividend, 0.7f);  // recomputed, never capped
  // Slot 1 was never filled: no draws, and the floor lifts its price.
  EXPECT_EQ(t.state().slots[1].price, 7);
  EXPECT_EQ(t.state().slots[1].dividend, 0);
}

TEST(DailyDrift, DividendIsWorkedInDoubleAndStoredOnce) {
  // Worked in float, 10 x 0.02 + 0.1 would give 0.29999998.
  TestGame t;
  CompanySlot& c = List(t, 1, 10, 0.1f, 2);
  c.active = 0;
  NeutralSteps(t, 2);
  DailyDrift(t.game);
  EXPECT_EQ(c.dividend, 0.3f);
}

TEST(DailyDrift, CapsFloorsAndTheirLines) {
  struct Case {
    int active;
    float price, trend;
    float expectDividend, expectPrice;  // 2% of the price plus the trend, capped and floored
    std::vector<std::string> lines;
  };
  const std::string name = "Abel Oil Company";
  const std::string cap3 = "Dividends for failing " + name + " capped at 0.3 p";
  const std::string cap2 = "Dividends for failing " + name + " capped at 0.2 p";
  const Case cases[] = {
      {1, 67, -1.03f, 0.3f, 67, {cap3}},        // 0.31 over 0.3 below 68
      {1, 68, -1.05f, 0.31f, 68, {}},           // 0.31 at 68: no cap
      {1, 54, -0.08f, 0.2f, 54, {cap3, cap2}},  // 1.0 below 55: both caps
      {1, 54, -0.93f, 0.149999976f, 54, {}},    // 0.15 under both caps
      {1, 55, -0.85f, 0.249999955f, 55, {}},    // 0.25: under 0.3, and 55 escapes 0.2
      {0, 40, 0.2f, 1, 40, {}},                 // a closed slot is never capped
      {1, 3, -0.16f, 0, 7, {}},                 // -0.1: the dividend is floored before the price
      {0, -5, 0.2f, 0.100000009f, 7, {}},       // -0.1 + 0.2, from the price before its floor
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.price << " " << k.trend);
    TestGame t;
    CompanySlot& c = List(t, 1, k.price, k.trend, 2);
    c.active = k.active;
    NeutralSteps(t, 2);
    EXPECT_EQ(DailyDrift(t.game), !k.lines.empty());
    EXPECT_EQ(c.dividend, k.expectDividend);
    EXPECT_EQ(c.price, k.expectPrice);
    // Each cap line follows an empty row, in colour 12.
    int row = 2;
    for (const std::string& line : k.lines) {
      EXPECT_EQ(RowText(t.con().screen, row).substr(0, line.size()), line);
      EXPECT_EQ(CellColour(t.con().screen, row, 1), 12);
      row += 2;
    }
    EXPECT_EQ(ScreenText(t.con().screen).find("capped") != std::string::npos, !k.lines.empty());
  }
}

TEST(DailyDrift, PriceFloorComesAfterTheDividend) {
  // A price of 3 after the day's steps earns 3 x 0.02 + trend today, then is
  // raised to 7.
  TestGame t;
  CompanySlot& c = List(t, 1, 3, 0.1f, 2);
  NeutralSteps(t, 2);
  DailyDrift(t.game);
  EXPECT_EQ(c.price, 7);
  EXPECT_EQ(c.dividend, 0.16f);  // 0.06 + 0.1
}

TEST(DailyDrift, AnyVolatilityTakesAllItsDrawsInOrder) {
  // More steps than the game ever gives a slot: the draws still come slot
  // after slot, step after step, and every one of them counts.
  TestGame t;
  for (int slot = 1; slot <= kSlots; ++slot) List(t, slot, 100, 0, 40);
  for (int slot = 1; slot <= kSlots; ++slot) {
    // Slot n: its first n price draws go up, its last trend draw goes down.
    for (int step = 0; step < 40; ++step) {
      t.Draws(
          {step < slot ? DrawFor(1, 1000) : kNeutral, step == 39 ? DrawFor(1000, 1000) : kNeutral});
    }
  }
  DailyDrift(t.game);
  EXPECT_EQ(t.scripted.draws, 2 * 40 * kSlots);
  for (int slot = 1; slot <= kSlots; ++slot) {
    EXPECT_EQ(t.state().slots[slot].price, 100 + slot) << slot;
    EXPECT_EQ(t.state().slots[slot].dividendTrend, -0.1f) << slot;
  }
}

// Whole days on the game's generator, kept from runs of the game: every slot
// kind at once (listed, capped, closed, never filled, floored), so a change
// in any draw, its order or a rule shows here.
TEST(DailyDrift, DaysOnTheGamesGeneratorEndAsRecorded) {
  struct Start {
    int active;
    float price, trend;
    int volatility;
  };
  const Start start[kSlots + 1] = {{},
                                   {1, 100, 0, 2},
                                   {1, 60, 0.2f, 6},
                                   {0, 50, -0.3f, 4},
                                   {0, 0, 0, 0},
                                   {1, 54, 1, 3},
                                   {1, 8, -0.5f, 5},
                                   {1, 300, 2.5f, 6},
                                   {1, 67, -1, 2}};
  struct End {
    float price, trend, dividend;
  };
  struct Case {
    std::uint32_t seed;
    End slots[kSlots + 1];
    std::vector<std::string> caps;  // how each cap line ends, in order
    int nextDraw;                   // the generator's next draw from 1 to 1000
  };
  const Case cases[] = {
      {1,
       {{},
        {99, -0.2f, 1.78f},
        {64, 0.3f, 0.3f},
        {50, -0.3f, 0.7f},
        {7, 0, 0},
        {55, 1.1f, 0.3f},
        {10, -0.800000072f, 0},
        {296, 2.30000019f, 8.22000027f},
        {69, -1.1f, 0.279999942f}},
       {"0.3 p", "0.3 p"},
       170},
      {7,
       {{},
        {100, 0.1f, 2.1f},
        {59, 0.2f, 0.3f},
        {50, -0.3f, 0.7f},
        {7, 0, 0},
        {55, 1, 0.3f},
        {8, -0.700000048f, 0},
        {300, 2.30000019f, 8.3f},
        {66, -1, 0.3f}},
       {"0.3 p", "0.3 p", "0.3 p"},
       670},
      {2026,
       {{},
        {101, -0.2f, 1.81999993f},
        {59, 0.1f, 0.3f},
        {50, -0.3f, 0.7f},
        {7, 0, 0},
        {54, 0.799999952f, 0.2f},
        {7, -0.4f, 0},
        {303, 2.5f, 8.55999947f},
        {69, -1, 0.379999965f}},
       {"0.3 p", "0.3 p", "0.2 p"},
       471},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.seed);
    TestGame t(true, k.seed);
    for (int slot = 1; slot <= kSlots; ++slot) {
      CompanySlot& c = List(t, slot, start[slot].price, start[slot].trend, start[slot].volatility);
      c.active = start[slot].active;
      if (c.active == 0) c.sectorIndex = 0;
    }
    EXPECT_TRUE(DailyDrift(t.game));
    for (int slot = 1; slot <= kSlots; ++slot) {
      SCOPED_TRACE(slot);
      const CompanySlot& c = t.state().slots[slot];
      EXPECT_EQ(c.price, k.slots[slot].price);
      EXPECT_EQ(c.dividendTrend, k.slots[slot].trend);
      EXPECT_EQ(c.dividend, k.slots[slot].dividend);
    }
    for (std::size_t i = 0; i < k.caps.size(); ++i) {
      const int row = 2 + 2 * static_cast<int>(i);
      EXPECT_EQ(TrimmedRow(t.con().screen, row),
                "Dividends for failing Abel Oil Company capped at " + k.caps[i]);
    }
    EXPECT_EQ(TrimmedRow(t.con().screen, 2 + 2 * static_cast<int>(k.caps.size())), "");
    // 56 draws, no more and no fewer.
    EXPECT_EQ(DrawNumber(t.con(), 1000), k.nextDraw);
  }
}

}  // namespace tickerhouse
