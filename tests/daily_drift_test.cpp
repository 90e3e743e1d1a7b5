#include "market/daily_drift.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    float priceChange, trendChange;
  };
  const Case cases[] = {
      {1, 1, 1, 0.1f},  {281, 250, 1, 0.1f},   {282, 251, 0, 0},
      {720, 750, 0, 0}, {721, 751, -1, -0.1f}, {1000, 1000, -1, -0.1f},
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
    EXPECT_EQ(c.dividend,
              static_cast<float>(c.price * static_cast<double>(0.02f) + c.dividendTrend));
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
      {2.0f, 2.0f, -1, -0.1f},     // draw 2001, still inside the step table
      {2.0475f, 2.0f, -1, -0.1f},  // draw 2048, the first beyond it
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
    float price, dividend;  // dividend as the formula gives it
    float expectDividend, expectPrice;
    std::vector<std::string> lines;
  };
  const std::string name = "Abel Oil Company";
  const std::string cap3 = "Dividends for failing " + name + " capped at 0.3 p";
  const std::string cap2 = "Dividends for failing " + name + " capped at 0.2 p";
  const Case cases[] = {
      {1, 67, 0.31f, 0.3f, 67, {cap3}},
      {1, 68, 0.31f, 0.31f, 68, {}},
      {1, 54, 1.0f, 0.2f, 54, {cap3, cap2}},
      {1, 54, 0.15f, 0.15f, 54, {}},
      {1, 55, 0.25f, 0.25f, 55, {}},
      {0, 40, 1.0f, 1.0f, 40, {}},  // a closed slot is never capped
      {1, 3, -0.1f, 0, 7, {}},      // the dividend is floored before the price
      {0, -5, 0.1f, 0.1f, 7, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.price << " " << k.dividend);
    TestGame t;
    CompanySlot& c = List(t, 1, k.price, 0, 2);
    c.active = k.active;
    c.dividendTrend = static_cast<float>(k.dividend - k.price * static_cast<double>(0.02f));
    NeutralSteps(t, 2);
    EXPECT_EQ(DailyDrift(t.game), !k.lines.empty());
    EXPECT_NEAR(c.dividend, k.expectDividend, 1e-6);
    if (!k.lines.empty()) {
      EXPECT_EQ(c.dividend, k.expectDividend);
    }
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
  EXPECT_EQ(c.dividend, static_cast<float>(3 * static_cast<double>(0.02f) + 0.1f));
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

}  // namespace tickerhouse
