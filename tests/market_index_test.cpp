/*
 * Sets up a game's slots, holdings and index history directly, runs ComputeIndex and checks the
 * entry it stores for the current day. The expected values fit 50 times a weighted average price,
 * to one decimal, where an active slot weighs 75 plus half the shares held in it. LatestIndex
 * reads the same history one day behind, so a day's index must be computed before the next day
 * asks for it.
 */
#include "market/market_index.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/queries.h"
#include "support/test_game.h"

namespace tickerhouse {

namespace {

struct Listing {
  int slot;
  int active;
  float price;
  float held;  // by player 1
};

}  // namespace

TEST(ComputeIndex, WeightedAverageOfListedPrices) {
  struct Case {
    const char* what;
    std::vector<Listing> slots;
    float expect;
  };
  std::vector<Listing> allAtPar;
  // Holdings differ from slot to slot, so the weights do too, but equal prices must cancel them
  // out: 50 * 100 = 5000.
  for (int s = 1; s <= kSlots; ++s) allAtPar.push_back({s, 1, 100, static_cast<float>(s * 13)});
  const Case cases[] = {
      {"every price 100, whatever is held", allAtPar, 5000},
      {"two unheld slots average evenly", {{1, 1, 120, 0}, {2, 1, 80, 0}}, 5000},
      {"held shares add weight", {{1, 1, 120, 50}, {2, 1, 80, 0}}, 5142.9f},
      {"a closed slot weighs nothing", {{1, 1, 120, 0}, {2, 0, 900, 0}, {3, 1, 80, 0}}, 5000},
      {"one unheld slot", {{4, 1, 7, 0}}, 350},
      // Stored after each slot in float, the sum ends just under the half.
      {"rounding of the running sum", {{1, 1, 120, 51}, {2, 1, 100, 0}}, 5572.6f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A fresh game for each case keeps slots and holdings of the last case out of the sum.
    TestGame t;
    GameState& s = t.state();
    s.numPlayers = 1;
    s.day = 3;
    s.indexHistory = {5000, 4000, 3000};
    for (const Listing& l : k.slots) {
      s.slots[l.slot].active = l.active;
      s.slots[l.slot].price = l.price;
      s.holdings[l.slot][1] = l.held;
    }
    ComputeIndex(t.game);
    ASSERT_EQ(s.indexHistory.size(), 4u);
    EXPECT_EQ(s.indexHistory[3], k.expect);
    EXPECT_EQ(s.indexHistory[2], 3000);  // the past is never rewritten
  }
}

TEST(ComputeIndex, CountsOnlyThePlayersInTheGame) {
  TestGame t;
  GameState& s = t.state();
  s.numPlayers = 2;
  s.day = 1;
  s.slots[1].active = 1;
  s.slots[1].price = 120;
  s.slots[2].active = 1;
  s.slots[2].price = 80;
  s.holdings[1][1] = 20;
  s.holdings[1][2] = 30;
  s.holdings[2][3] = 500;  // player 3 is not playing
  ComputeIndex(t.game);
  // 20 + 30 = 50 shares give weight 75 + 25 = 100; then (120 * 100 + 80 * 75) / 175 * 50 rounds to
  // 5142.9.
  EXPECT_EQ(s.slots[1].sharesOutstanding, 50);
  EXPECT_EQ(s.slots[1].indexWeight, 100);
  EXPECT_EQ(s.slots[2].indexWeight, 75);
  EXPECT_EQ(s.indexHistory[1], 5142.9f);
}

TEST(ComputeIndex, NoListedSlotKeepsThePreviousIndex) {
  TestGame t;
  GameState& s = t.state();
  s.day = 2;
  s.indexHistory = {5000, 4321.5f};
  s.slots[1].price = 300;  // closed: no weight
  // The weights add up to zero here, so there is no average to take.
  ComputeIndex(t.game);
  EXPECT_EQ(s.indexHistory[2], 4321.5f);
}

TEST(ComputeIndex, HistoryGrowsWithTheGame) {
  TestGame t;
  GameState& s = t.state();
  s.slots[1].active = 1;
  s.slots[1].price = 90;
  for (int day = 1; day <= 600; ++day) {
    s.day = day;
    // Read before ComputeIndex, so day 1 sees the opening 5000 and later days 50 * 90 = 4500.
    ASSERT_EQ(LatestIndex(t.game), day == 1 ? 5000 : 4500);
    ComputeIndex(t.game);
  }
  EXPECT_EQ(s.indexHistory.size(), 601u);
  EXPECT_EQ(s.indexHistory[600], 4500);
}

TEST(LatestIndex, IsTheEntryOfTheDayBefore) {
  TestGame t;
  GameState& s = t.state();
  s.indexHistory = {5000, 5100, 5200};
  // Later entries exist, yet day 1 must read entry 0, not the last one.
  s.day = 1;
  EXPECT_EQ(LatestIndex(t.game), 5000);
  s.day = 3;
  EXPECT_EQ(LatestIndex(t.game), 5200);
  s.day = 0;  // before the first day: the opening index
  EXPECT_EQ(LatestIndex(t.game), 5000);
}

}  // namespace tickerhouse
