/*
 * Exercises the founding, closing, bonus payment and bankruptcy test of single company slots. Each
 * test builds its own TestGame, puts a slot into a known state, queues the random draws the call
 * will take, and makes the call. It then compares the slot, the holdings, the players' money or
 * the screen with worked figures. Draws come from one scripted queue, so they must be queued in
 * the order the code asks for them, and several tests also check how many were taken.
 */
#include "market/company_lifecycle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_game.h"

namespace tickerhouse {

namespace {

// Two players, Ann and Bob, each with 100 pounds, on the built-in data.
void TwoPlayers(TestGame& t) {
  t.LoadBuiltInData();
  GameState& s = t.state();
  s.numPlayers = 2;
  s.players[1] = {"Ann", 10000};
  s.players[2] = {"Bob", 10000};
}

// The slot gets sector 3 and a dividend of 2. The result refers to the slot inside the game's
// state, so a test can change it before the call and read the outcome through it afterwards.
CompanySlot& List(TestGame& t, int slot, float price, int volatility) {
  CompanySlot& c = ListSlot(t.state(), slot, "Cage Electricity Company", 3, price, 2);
  c.volatility = volatility;
  return c;
}

}  // namespace

TEST(NewCompany, SectorThenSurnameThenVolatility) {
  struct Case {
    int sector, surname;
    float volatilityDraw;
    std::string name;
    int volatility;
  };
  // The volatility draw spreads over 2 to 6: 0 gives 2, 0.5 lands in the middle at 4, and 0.9999
  // gives 6. The first two rows also take both ends of the sector and surname ranges.
  const Case cases[] = {
      {1, 1, 0.0f, "Abel Oil Company", 2},
      {9, 336, 0.9999f, "Smith Car Company", 6},
      {7, 2, 0.5f, "Abrahams Retail Company", 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TestGame t;
    t.LoadBuiltInData();
    CompanySlot& c = t.state().slots[5];
    c.dividendTrend = -1.5f;  // left from an earlier occupant
    c.isUnitTrust = 1;
    t.Draws({DrawFor(k.sector, 9), DrawFor(k.surname, 336), k.volatilityDraw});
    NewCompany(t.game, 5);
    EXPECT_EQ(t.scripted.draws, 3);
    EXPECT_EQ(c.active, 1);
    EXPECT_EQ(c.sectorIndex, k.sector);
    EXPECT_EQ(c.companyName, k.name);
    EXPECT_EQ(c.price, 100);
    EXPECT_EQ(c.dividend, 2);
    EXPECT_EQ(c.dividendTrend, 0);
    EXPECT_EQ(c.isUnitTrust, 0);
    EXPECT_EQ(c.volatility, k.volatility);
  }
}

TEST(NewUnitTrust, PricedFromTheLatestIndex) {
  struct Case {
    std::vector<float> history;
    int day;
    float price, dividend;
  };
  // The price is the latest index divided by 50 with the fraction cut: 5142.9 / 50 = 102.858 gives
  // 102, and 349.9 / 50 = 6.998 gives 6, not 7. The dividend is 2% of the cut price, so 102 pays
  // 2.04. On day n the latest index is entry n - 1 of the history.
  const Case cases[] = {
      {{5000}, 1, 100, 2},
      {{5000, 5142.9f}, 2, 102, 2.04f},
      {{5000, 5142.9f, 349.9f}, 3, 6, 0.12f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.day);
    TestGame t;
    t.LoadBuiltInData();
    t.state().indexHistory = k.history;
    t.state().day = k.day;
    t.Draws({DrawFor(1, 336), 0.99f});
    NewUnitTrust(t.game, 2);
    const CompanySlot& c = t.state().slots[2];
    EXPECT_EQ(t.scripted.draws, 2);
    EXPECT_EQ(c.companyName, "Abel Unit Trust");
    EXPECT_EQ(c.price, k.price);
    EXPECT_EQ(c.dividend, k.dividend);
    EXPECT_EQ(c.volatility, 6);
    EXPECT_EQ(c.sectorIndex, kUnitTrustSector);
    EXPECT_EQ(c.isUnitTrust, 1);
    EXPECT_EQ(c.active, 1);
  }
}

TEST(BuyBackAndClose, PaysAPennyBelowThePriceAndCloses) {
  TestGame t;
  TwoPlayers(t);
  CompanySlot& c = List(t, 4, 120, 5);
  c.dividendTrend = 0.7f;
  c.overvaluedStreak = 8;
  t.state().holdings[4][1] = 30;
  BuyBackAndClose(t.game, 4);
  EXPECT_EQ(t.scripted.draws, 0);
  // Money is in pence: 30 shares at 120 - 1 = 119 bring 3570.
  EXPECT_EQ(t.state().players[1].money, 10000 + 3570);
  EXPECT_EQ(t.state().players[2].money, 10000);
  EXPECT_EQ(t.state().holdings[4][1], 0);
  EXPECT_EQ(c.active, 0);
  EXPECT_EQ(c.sectorIndex, 0);
  EXPECT_EQ(c.overvaluedStreak, 0);
  EXPECT_EQ(c.price, 100);
  EXPECT_EQ(c.dividendTrend, 0);
  EXPECT_EQ(c.dividend, 2);  // left for the day's drift
  EXPECT_EQ(c.companyName, "Cage Electricity Company");
  EXPECT_EQ(c.volatility, 5);
  const std::string line = "Cage Electricity Company buy back their shares @  119  p and close.";
  // RowText returns the full 80 columns, so the expected line is padded with spaces.
  EXPECT_EQ(RowText(t.con().screen, 2), line + std::string(80 - line.size(), ' '));
  EXPECT_EQ(CellColour(t.con().screen, 2, 1), 12);
}

TEST(BonusDividend, PaysAThirdOfTheDividendAndDropsThePenceFraction) {
  TestGame t;
  TwoPlayers(t);
  CompanySlot& c = List(t, 2, 100, 3);
  c.dividend = 2.5f;
  // A third of 2.5 is 0.8333 pence, which on 7 shares makes 5.833. The message shows the rate to
  // one decimal, but the payment uses the unrounded rate: 7 x 0.8 would give 5.6.
  t.state().holdings[2][1] = 7;
  BonusDividend(t.game, 2);
  EXPECT_EQ(t.scripted.draws, 0);
  EXPECT_EQ(t.state().players[1].money, 10005);  // 10005.833 cut
  EXPECT_EQ(t.state().players[2].money, 10000);
  EXPECT_EQ(t.state().holdings[2][1], 7);
  const std::string line = "Cage Electricity Company pay a bonus dividend of  0.8 p";
  EXPECT_EQ(RowText(t.con().screen, 2), line + std::string(80 - line.size(), ' '));
  EXPECT_EQ(CellColour(t.con().screen, 2, 1), 10);
}

TEST(BankruptcyCheck, FailsOnLowDrawsByPriceAndVolatility) {
  struct Case {
    float price;
    int volatility, lastFailingDraw;
  };
  // These limits are a base for the price band plus the volatility: 17 at 76, 19 from 75 to 73, 24
  // from 72 to 70, and 30 at 69 and 40. Price 70 with volatility 4 therefore fails on draws up to
  // 24 + 4 = 28.
  const Case cases[] = {
      {76, 2, 19}, {76, 6, 23}, {75, 2, 21}, {73, 2, 21},
      {72, 2, 26}, {70, 4, 28}, {69, 6, 36}, {40, 2, 32},
  };
  for (const Case& k : cases) {
    // The limit itself must fail and the next number must survive, which pins each limit from both
    // sides.
    for (int draw : {k.lastFailingDraw, k.lastFailingDraw + 1}) {
      SCOPED_TRACE(testing::Message() << k.price << "/" << k.volatility << " draw " << draw);
      TestGame t;
      TwoPlayers(t);
      CompanySlot& c = List(t, 3, k.price, k.volatility);
      t.Draws({DrawFor(draw, 100)});
      SetColour(t.con(), 3);
      const bool failed = BankruptcyCheck(t.game, 3);
      EXPECT_EQ(failed, draw == k.lastFailingDraw);
      EXPECT_EQ(c.active, failed ? 0 : 1);
      EXPECT_EQ(t.scripted.draws, 1);
      // A failure leaves its red; a survivor leaves the colour as it was.
      EXPECT_EQ(t.con().screen.colour, failed ? 12 : 3);
    }
  }
}

TEST(BankruptcyCheck, FailureWipesOutHoldersInPlayerOrder) {
  TestGame t;
  TwoPlayers(t);
  GameState& s = t.state();
  s.numPlayers = 3;
  s.players[3] = {"Cy", 10000};
  CompanySlot& c = List(t, 6, 60, 3);
  c.dividendTrend = -0.4f;
  c.overvaluedStreak = 2;
  s.holdings[6][1] = 10;
  // Less than one whole share still makes Cy a holder who is named and wiped out. Bob holds
  // nothing, so he gets no line.
  s.holdings[6][3] = 0.5f;
  t.Draws({DrawFor(1, 100)});
  EXPECT_TRUE(BankruptcyCheck(t.game, 6));
  // The expected text is 86 characters long, line ends included; the rest of the screen is left
  // out of the comparison.
  EXPECT_EQ(ScreenText(t.con().screen).substr(0, 86),
            "\nCage Electricity Company goes bankrupt!!!\n(Bad news for Ann...)\n"
            "(Bad news for Cy...)\n");
  EXPECT_EQ(CellColour(t.con().screen, 4, 1), 12);
  EXPECT_EQ(s.holdings[6][1], 0);
  EXPECT_EQ(s.holdings[6][3], 0);
  // Holders of a bankrupt company are paid nothing, unlike in a buy-back.
  EXPECT_EQ(s.players[1].money, 10000);
  EXPECT_EQ(c.sectorIndex, 0);
  // What the failed company leaves behind stays in the slot.
  EXPECT_EQ(c.price, 60);
  EXPECT_EQ(c.dividend, 2);
  EXPECT_EQ(c.dividendTrend, -0.4f);
  EXPECT_EQ(c.volatility, 3);
  EXPECT_EQ(c.overvaluedStreak, 2);
  EXPECT_EQ(c.companyName, "Cage Electricity Company");
}

TEST(BankruptcyCheck, SurvivorPrintsNothing) {
  TestGame t;
  TwoPlayers(t);
  List(t, 1, 76, 2);
  t.state().holdings[1][1] = 5;
  // At price 76 and volatility 2 the last failing draw is 19, so 20 is the lowest that survives.
  t.Draws({DrawFor(20, 100)});
  EXPECT_FALSE(BankruptcyCheck(t.game, 1));
  EXPECT_EQ(ScreenText(t.con().screen).find_first_not_of('\n'), std::string::npos);
  EXPECT_EQ(t.state().holdings[1][1], 5);
}

}  // namespace tickerhouse
