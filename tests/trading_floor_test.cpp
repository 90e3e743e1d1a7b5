/*
 * Draws the trading floor from a state set up by hand and compares the text and colours at fixed
 * rows and columns. Each test builds a Floor, changes its state where the case needs it, and calls
 * Draw, which queues the random draws, computes the yields and then paints the screen. Changes to
 * the state must come before Draw, because nothing is repainted afterwards. The expected texts
 * include the blanks around numbers, so they pin the column positions as well as the values.
 */
#include "turn/trading_floor.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_game.h"

namespace tickerhouse {

namespace {

constexpr int kOil = 1;          // colour 13
constexpr int kElectricity = 3;  // colour 14

// A floor of two players with slots 1, 2 and 4 listed; the stripe's draws
// are scripted on each Draw.
struct Floor {
  TestGame t;
  // Slots 3 and 5 to 8 are never listed, so they stand for empty ones. The price 1234 is one digit
  // too wide for its field.
  Floor() {
    t.LoadBuiltInData();
    GameState& s = t.state();
    s.day = 1;
    s.daysToDividend = 3;
    s.numPlayers = 2;
    s.players[1].playerName = "Ann";
    s.players[2].playerName = "Bob";
    List(1, "Cowey Oil Company", kOil, 100, 2.0f);
    List(2, "Greaves Electricity Company", kElectricity, 250, 5.5f);
    List(4, "Hawes Oil Company", kOil, 1234, 0);
  }
  void List(int c, const std::string& name, int sector, float price, float dividend) {
    ListSlot(t.state(), c, name, sector, price, dividend);
  }
  void Draw() {
    // One draw for each of the stripe's 80 columns. They are queued on each call because a drawing
    // uses them up.
    for (int i = 0; i < 80; ++i) t.Draws({DrawFor(1, 2)});
    // The screen shows the stored yields, so they have to be computed from the current prices
    // first.
    ComputeYields(t.state());
    TradingFloorScreen(t.game);
  }
  std::string Row(int row) { return RowText(t.con().screen, row); }
  // Columns count from 1 as on the screen, while substr counts from 0.
  std::string At(int row, int col, size_t length) { return Row(row).substr(col - 1, length); }
};

TEST(TradingFloor, HeadingGivesCountdownDayAndLatestIndex) {
  struct Case {
    int day;
    int daysToDividend;
    float latestIndex;
    std::string heading;
  };
  const Case cases[] = {
      {1, 3, 5000, "Trading floor:    3  more days until next dividends.  Day  1 . FTSE  5000 "},
      {4, 0, 5012.3f, "Trading floor:   Dividend day today!!   Day  4 . FTSE  5012.3 "},
      {7, 1, 4987.5f,
       "Trading floor:    1  more days until next dividends.  Day  7 . FTSE  4987.5 "},
  };
  for (const Case& c : cases) {
    Floor f;
    GameState& s = f.t.state();
    s.day = c.day;
    s.daysToDividend = c.daysToDividend;
    // The history gets one entry per day, and the last, at day - 1, is the one expected in the
    // heading. The earlier entries stay at 5000, so reading the wrong one would show on days 4 and
    // 7.
    s.indexHistory.assign(c.day, 5000);
    s.indexHistory[c.day - 1] = c.latestIndex;
    f.Draw();
    // One column more than the heading is compared, to prove that a blank follows it.
    EXPECT_EQ(f.At(1, 1, c.heading.size() + 1), c.heading + " ") << "day " << c.day;
    EXPECT_EQ(CellColour(f.t.con().screen, 1, 1), 7);
  }
  EXPECT_EQ(
      std::string("Trading floor:    3  more days until next dividends.  Day  1 . FTSE  5000 ")
          .size(),
      74u);
}

TEST(TradingFloor, SlotLinesStandInTheirColumnsAndSectorColour) {
  Floor f;
  f.Draw();
  const Screen& screen = f.t.con().screen;
  EXPECT_EQ(f.t.scripted.draws, 80);
  EXPECT_EQ(f.At(3, 1, 22), " 1 . Cowey Oil Company");
  EXPECT_EQ(f.At(3, 38, 4), "100p");
  EXPECT_EQ(f.At(3, 45, 10), " 2.0p divd");
  EXPECT_EQ(f.At(4, 45, 10), " 5.5p divd");
  // The price field holds three digits. A wider number is printed whole behind a %, which pushes
  // the p from column 41 to column 43; the dividend still starts at column 45.
  EXPECT_EQ(f.At(6, 38, 6), "%1234p");  // too wide for the field
  EXPECT_EQ(f.At(6, 45, 10), " 0.0p divd");
  EXPECT_EQ(CellColour(screen, 3, 2), 13);
  EXPECT_EQ(CellColour(screen, 4, 38), 14);
  // A slot never filled: price 0 in black, which does not show.
  EXPECT_EQ(f.At(5, 1, 5), " 3 . ");
  EXPECT_EQ(f.At(5, 38, 4), "  0p");
  // The glyphs are in the screen's cells all the same, so the text checks above find them.
  EXPECT_EQ(CellColour(screen, 5, 2), 0);
  // The stripe fills row 2 and leaves colour 7.
  EXPECT_EQ(f.Row(2), std::string(80, '-'));
  EXPECT_EQ(CellColour(screen, 2, 80), 9);
}

TEST(TradingFloor, YieldIsShownOnlyOnDividendDay) {
  for (int daysToDividend : {3, 2, 1, 0}) {
    Floor f;
    f.t.state().daysToDividend = daysToDividend;
    f.Draw();
    const GameState& s = f.t.state();
    // The dividend as a percentage of the price: 2.0 of 100 is 2.0, and 5.5 of 250 is 2.2. It is
    // computed every day, whether shown or not.
    EXPECT_FLOAT_EQ(s.slots[1].yieldPercent, 2.0f);
    EXPECT_FLOAT_EQ(s.slots[2].yieldPercent, 2.2f);
    EXPECT_EQ(s.slots[3].yieldPercent, 0);  // price 0: no division
    if (daysToDividend == 0) {
      EXPECT_EQ(f.At(3, 59, 11), "2.00% yield");
      EXPECT_EQ(f.At(4, 59, 11), "2.20% yield");
      EXPECT_EQ(f.At(5, 59, 11), "0.00% yield");
    } else {
      EXPECT_EQ(f.At(3, 56, 25), std::string(25, ' ')) << daysToDividend;
    }
  }
}

TEST(TradingFloor, HoldingsGridMarksEmptySlots) {
  Floor f;
  GameState& s = f.t.state();
  s.holdings[1][1] = 12345;  // runs into the next cell
  s.holdings[2][1] = 7;
  s.holdings[4][1] = 2.5f;
  s.holdings[1][2] = 3;
  f.Draw();
  const Screen& screen = f.t.con().screen;
  EXPECT_EQ(f.At(13, 1, 3), "Ann");
  // Cells start at column 27 and are five apart. Slot 1's 12345 has its 5 in column 32, where slot
  // 2's cell begins, so that cell's leading blank wipes it out and 1234 remains.
  EXPECT_EQ(f.At(13, 27, 20), " 1234 7    X    2.5 ");
  EXPECT_EQ(f.At(13, 47, 17), " X    X    X    X");
  EXPECT_EQ(f.At(14, 1, 12), "Bob         ");
  // A listed slot without shares shows 0; X is kept for slots that are not listed.
  EXPECT_EQ(f.At(14, 27, 10), " 3    0   ");
  EXPECT_EQ(CellColour(screen, 13, 1), 7);
  EXPECT_EQ(CellColour(screen, 13, 33), 14);  // slot 2's cell covers slot 1's last digit
  EXPECT_EQ(CellColour(screen, 13, 38), 4);
  EXPECT_EQ(CellColour(screen, 13, 43), 13);
  EXPECT_EQ(f.Row(15), std::string(80, ' '));
}

TEST(TradingFloor, DrawsOverThePreviousScreenWithoutClearing) {
  Floor f;
  f.t.state().players[1].playerName = "Annabelle";
  f.Draw();
  f.t.state().players[1].playerName = "Ann";
  Locate(f.t.con(), 11, 1);
  PrintText(f.t.con(), "row eleven");
  Locate(f.t.con(), 21, 1);
  PrintText(f.t.con(), "dialogue");
  f.Draw();
  // The shorter name overwrites only its own three letters, so the rest of the old name stays.
  EXPECT_EQ(f.At(13, 1, 9), "Annabelle");
  EXPECT_EQ(f.At(11, 1, 10), "row eleven");
  EXPECT_EQ(f.At(21, 1, 8), "dialogue");
}

TEST(TradingFloor, OnePlayerWritesOneGridRow) {
  Floor f;
  f.t.state().numPlayers = 1;
  f.Draw();
  EXPECT_EQ(f.At(13, 1, 3), "Ann");
  // Bob is still in the state, but numPlayers decides how many rows are written.
  EXPECT_EQ(f.Row(14), std::string(80, ' '));
}

}  // namespace

}  // namespace tickerhouse
