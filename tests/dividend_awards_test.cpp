/*
 * Checks DividendAwards: the income it pays each player, the screen it draws and the record it may
 * set. Awards prepares a game with two listed slots and queues one empty line for the closing
 * pause; a test changes holdings, cash or slots, calls Run and reads the players, the record and
 * the screen rows. Cash and income are in pence, while the income lines and the record are in
 * pounds. Run fails unless the queued input was used up, and a second run needs another line.
 */
#include "turn/dividend_awards.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/test_game.h"

namespace tickerhouse {

namespace {

// A row made of texts at their columns, trailing blanks cut.
std::string Place(std::initializer_list<std::pair<int, std::string>> items) {
  std::string row(80, ' ');
  // Columns count from 1. For a row of blanks find_last_not_of gives npos, and npos + 1 wraps to
  // 0, so the whole row is erased.
  for (const auto& [col, text] : items) row.replace(col - 1, text.size(), text);
  return row.erase(row.find_last_not_of(' ') + 1);
}

// Slots 1 (Oil, colour 13) and 2 (Gas, colour 9) listed; the rest empty.
struct Awards {
  TestGame t;
  explicit Awards(int players = 1) {
    t.LoadBuiltInData();
    GameState& s = t.state();
    s.numPlayers = players;
    const char* names[] = {"", "Ann", "Bob", "Cy", "Di", "Ed", "Flo"};
    for (int p = 1; p <= players; ++p) {
      s.players[p].playerName = names[p];
      s.players[p].money = 10000;
    }
    List(1, "Cowey Oil Company", 1, 103, 2.06f);
    List(2, "Hawes Gas Company", 4, 55, 1.1f);
    t.keyboard.AddLine("");  // the closing pause
  }
  void List(int c, const std::string& name, int sector, float price, float dividend) {
    ListSlot(t.state(), c, name, sector, price, dividend);
  }
  void Run() {
    DividendAwards(t.game);
    EXPECT_TRUE(t.keyboard.Empty());
  }
  Player& P(int p) { return t.state().players[p]; }
  // The record for one player's income from one award, in pounds: 110 p is stored as 1.1.
  StatsSlot& Record() { return t.state().stats.slot[9]; }
  std::string Row(int row) { return TrimmedRow(t.con().screen, row); }
};

// 20.6 + 16.5 = 37.1, floored to 37; flooring slot by slot would give 20 + 16 = 36.
TEST(DividendAwards, IncomeIsFlooredOncePerPlayerOverAllSlots) {
  Awards a;
  a.t.state().holdings[1][1] = 10;  // 20.6 p
  a.t.state().holdings[2][1] = 15;  // 16.5 p
  a.Run();
  EXPECT_EQ(a.P(1).periodDividend, 37);
  EXPECT_EQ(a.P(1).money, 10037);
  EXPECT_EQ(a.Row(13), "Ann   made   \x9C 0.37");
}

TEST(DividendAwards, CashLosesItsFractionEvenWithoutShares) {
  Awards a(2);
  a.P(1).money = 9999.75f;            // left by a fractional trade
  a.t.state().holdings[1][2] = 2.5f;  // 5.15 p
  a.Run();
  EXPECT_EQ(a.P(1).money, 9999);
  EXPECT_EQ(a.P(1).periodDividend, 0);
  EXPECT_EQ(a.P(2).money, 10005);
  EXPECT_EQ(a.P(2).periodDividend, 5);
  EXPECT_EQ(a.Row(13), "Ann   made   \x9C 0.00");
  EXPECT_EQ(a.Row(14), "Bob   made   \x9C 0.05");
}

TEST(DividendAwards, ScreenListsTheSlots) {
  Awards a;
  a.List(3, "Abel Steel Company", 8, 7, 0);
  // Whether a slot pays depends on the dividend itself, not on its printed form: 0.04 shows as 0.0
  // p yet counts as paying, and 1000 shares earn 40 p.
  a.List(4, "Ball Car Company", 9, 1000, 0.04f);
  a.t.state().slots[5].companyName = "Gone Oil Company";  // closed: black
  a.t.state().slots[5].price = 20;
  a.Run();
  const Screen& screen = a.t.con().screen;
  EXPECT_EQ(a.Row(1), "Dividend awards ********************************************");
  EXPECT_EQ(a.Row(2), "");
  EXPECT_EQ(a.Row(3),
            Place({{1, " 1 . Cowey Oil Company"}, {42, " 103 p"}, {50, " 2.1 p dividend"}}));
  EXPECT_EQ(a.Row(5),
            Place({{1, " 3 . Abel Steel Company"}, {42, " 7 p"}, {50, "- not paying -"}}));
  EXPECT_EQ(a.Row(6),
            Place({{1, " 4 . Ball Car Company"}, {42, " 1000 p"}, {50, " 0.0 p dividend"}}));
  EXPECT_EQ(a.Row(7).substr(0, 21), " 5 . Gone Oil Company");
  EXPECT_EQ(CellColour(screen, 3, 2), 13);
  EXPECT_EQ(CellColour(screen, 3, 43), 13);
  EXPECT_EQ(CellColour(screen, 4, 51), 9);
  EXPECT_EQ(CellColour(screen, 7, 6), 0);
  EXPECT_EQ(a.Row(8), Place({{1, " 6 . "}, {42, " 0 p"}, {50, "- not paying -"}}));
  // 0.04 p still pays.
  a.t.keyboard.AddLine("");
  a.t.state().holdings[4][1] = 1000;
  a.Run();
  EXPECT_EQ(a.P(1).periodDividend, 40);
}

TEST(DividendAwards, IncomeLinesAndThePauseFollowThePlayers) {
  for (int players : {1, 6}) {
    Awards a(players);
    a.t.state().holdings[2][players] = 1200;  // 1320 p to the last player
    a.Run();
    const Screen& screen = a.t.con().screen;
    // Income lines start at row 13, one for each player, so with six players the last is on row 18
    // and the pause on row 20.
    const int last = 12 + players;
    EXPECT_EQ(a.Row(11), "");
    EXPECT_EQ(a.Row(12), "");
    // The literal is split because \x9C would otherwise take the 13 after it as more hex digits.
    EXPECT_EQ(a.Row(last).substr(a.Row(last).size() - 6),
              "\x9C"
              "13.20");
    EXPECT_EQ(a.Row(last + 1), "");
    EXPECT_EQ(a.Row(last + 2), "Press RETURN to continue");
    EXPECT_EQ(CellColour(screen, 13, 1), 7);
    EXPECT_EQ(CellColour(screen, 13, 14), 12);  // the pound sign
    EXPECT_EQ(CellColour(screen, 13, 19), 12);
  }
}

TEST(DividendAwards, LargeIncomeShowsWhole) {
  Awards a;
  a.t.state().holdings[1][1] = 5993;  // 12345.58 p
  a.Run();
  // 12345 p needs three digits before the point, more than the field holds; the amount is then
  // printed whole behind a % sign, as BASIC's PRINT USING does.
  EXPECT_EQ(a.Row(13), "Ann   made   \x9C%123.45");
}

TEST(DividendAwards, RecordNeedsAStrictlyGreaterAmount) {
  struct Case {
    float stored;
    std::vector<float> shares;  // of slot 2 (1.1 p), per player
    std::string holder;         // "" keeps the stored holder
    float value;
  };
  // 100 shares at 1.1 p earn 110 p, stored as 1.1. The last case pays 1.1 and 2.2, both below 5,
  // so neither the holder nor the value changes.
  const Case cases[] = {
      {0, {100, 100}, "Ann  2026", 1.1f},     // equal amounts: the first wins
      {1.1f, {100}, "", 1.1f},                // equal to the stored record
      {1.0f, {100, 200}, "Bob  2026", 2.2f},  // a later player beats the new value
      {5.0f, {100, 200}, "", 5.0f},
  };
  for (const Case& c : cases) {
    Awards a(static_cast<int>(c.shares.size()));
    a.Record().value = c.stored;
    a.Record().holder = "Old  1999";
    for (size_t p = 0; p < c.shares.size(); ++p) a.t.state().holdings[2][p + 1] = c.shares[p];
    a.Run();
    EXPECT_EQ(a.Record().holder, c.holder.empty() ? "Old  1999" : c.holder) << c.stored;
    EXPECT_EQ(a.Record().value, c.value) << c.stored;
  }
}

}  // namespace

}  // namespace tickerhouse
