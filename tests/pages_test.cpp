#include "flow/pages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/screen.h"
#include "support/test_game.h"

namespace tickerhouse {

namespace {

std::string Row(const Screen& page, int row) {
  return TrimmedRow(page, row);
}

// The height of the bar in a column, in half rows, and its colour; bars
// stand on row 20 and reach up to row 3.
struct Bar {
  int halves = 0;
  int colour = -1;
};
Bar BarAt(const Screen& page, int col) {
  Bar bar;
  for (int row = 20; row >= 3; --row) {
    const Cell& cell = page.cells[row - 1][col - 1];
    if (cell.ch == 219) {
      bar.halves += 2;
    } else if (cell.ch == 220) {
      bar.halves += 1;
    } else {
      break;
    }
    bar.colour = cell.colour;
  }
  return bar;
}

TEST(HelpPage, FitsAboveRow25AndNamesItsKeys) {
  Screen page;
  WriteHelpPage(page);
  EXPECT_EQ(Row(page, 1), "How to play Tickerhouse");
  EXPECT_EQ(Row(page, 24), "Esc, Enter or F1: back to the game");
  EXPECT_EQ(Row(page, 25), "") << "row 25 is the terminal's";
  std::string all;
  for (int row = 1; row <= 24; ++row) all += Row(page, row) + " ";
  for (const char* said :
       {"X marks an empty slot", "every fourth day", "every other dividend day from day 12",
        "unit trusts", "bankrupt", "buys", "profit per day", "F1 or Tab", "F2", "TICKR4.TK4"}) {
    EXPECT_NE(all.find(said), std::string::npos) << said;
  }
  for (int row = 1; row <= 24; ++row)
    for (int col = 1; col <= kScreenCols; ++col)
      EXPECT_FALSE(page.cells[row - 1][col - 1].ch != ' ' &&
                   ShowsBlank(page.cells[row - 1][col - 1]))
          << "row " << row << " column " << col << " is shown black on black";
}

TEST(MarketChart, ADayABarOnItsScale) {
  Screen page;
  WriteMarketChart({5000, 5100, 4900}, page);
  EXPECT_EQ(Row(page, 1), "Market index (FTSE), day 0 to day 2");
  // Three columns a day; the scale's ends are the lowest and highest index.
  EXPECT_EQ(RowText(page, 3).substr(0, 9), "    5100\xB3");
  EXPECT_EQ(RowText(page, 11).substr(0, 9), "    5000\xB3");
  EXPECT_EQ(RowText(page, 20).substr(0, 9), "    4900\xB3");
  EXPECT_EQ(RowText(page, 21).substr(8, 71), "\xC0" + std::string(70, '\xC4'));
  const int halves[] = {19, 36, 1};
  const int colours[] = {10, 10, 12};  // below the starting 5000 in red
  for (int day = 0; day < 3; ++day) {
    for (int w = 0; w < 3; ++w) {
      const Bar bar = BarAt(page, 10 + 3 * day + w);
      EXPECT_EQ(bar.halves, halves[day]) << "day " << day;
      EXPECT_EQ(bar.colour, colours[day]) << "day " << day;
    }
  }
  EXPECT_EQ(BarAt(page, 19).halves, 0);
  EXPECT_EQ(Row(page, 22), std::string(9, ' ') + "day 0  day 2");
  EXPECT_EQ(Row(page, 24), "Esc, Enter or F2: back to the game   F1: help");
  EXPECT_EQ(Row(page, 25), "");
}

TEST(MarketChart, ALongGameIsAveragedToFit) {
  std::vector<float> history;
  for (int day = 0; day <= 700; ++day) history.push_back(1000.0f + day);
  Screen page;
  WriteMarketChart(history, page);
  EXPECT_EQ(Row(page, 1),
            "Market index (FTSE), day 0 to day 700, each column the average of 11 days");
  // 64 columns of 11 days (the last of 8): the first averages days 0 to 10,
  // the last days 693 to 700.
  EXPECT_EQ(RowText(page, 20).substr(0, 8), "    1005");
  EXPECT_EQ(RowText(page, 3).substr(0, 8), "    1697");
  EXPECT_EQ(BarAt(page, 10).halves, 1);
  EXPECT_EQ(BarAt(page, 73).halves, 36);
  EXPECT_EQ(BarAt(page, 74).halves, 0);
  for (int col = 11; col <= 73; ++col)
    EXPECT_GE(BarAt(page, col).halves, BarAt(page, col - 1).halves);
  EXPECT_EQ(Row(page, 22), std::string(9, ' ') + "day 0" + std::string(52, ' ') + "day 700");
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(page.cells[row - 1][79].ch, ' ') << row;
}

TEST(MarketChart, FlatOrDamagedHistories) {
  struct Case {
    std::vector<float> history;
    std::string top, bottom;
    std::vector<int> halves;
  };
  const Case cases[] = {
      {{5000}, "    5050", "    4950", {19}},  // day 0 alone: room around it
      {{5000, 5060}, "    5080", "    4980", {8, 29}},
      {{5000, NAN, INFINITY, 5200},
       "    5200",
       "    5000",
       {1, 0, 0, 36}},  // no bar for a damaged day
  };
  for (const Case& c : cases) {
    Screen page;
    WriteMarketChart(c.history, page);
    EXPECT_EQ(RowText(page, 3).substr(0, 8), c.top);
    EXPECT_EQ(RowText(page, 20).substr(0, 8), c.bottom);
    const int width = static_cast<int>(70 / c.history.size() < 3 ? 70 / c.history.size() : 3);
    for (std::size_t d = 0; d < c.halves.size(); ++d)
      EXPECT_EQ(BarAt(page, 10 + width * static_cast<int>(d)).halves, c.halves[d]) << d;
  }
  Screen page;
  WriteMarketChart({NAN}, page);
  EXPECT_EQ(Row(page, 3), std::string(9, ' ') + "No index yet.");
  WriteMarketChart({}, page);
  EXPECT_EQ(Row(page, 1), "Market index (FTSE), day 0 to day 0");
}

// The pages read the game and change nothing of it.
TEST(GamePages, DrawTheGamesIndexAndChangeNothing) {
  TestGame t;
  t.state().indexHistory = {5000, 5100, 4900};
  const GameState before = t.state();
  GamePages pages(t.state());
  Screen page;
  ASSERT_TRUE(pages.WritePage(KeyKind::kChart, page));
  EXPECT_EQ(Row(page, 1), "Market index (FTSE), day 0 to day 2");
  ASSERT_TRUE(pages.WritePage(KeyKind::kHelp, page));
  EXPECT_EQ(Row(page, 1), "How to play Tickerhouse");
  EXPECT_FALSE(pages.WritePage(KeyKind::kEnter, page));
  EXPECT_EQ(t.state().indexHistory, before.indexHistory);
  EXPECT_EQ(t.scripted.draws, 0);
}

}  // namespace

}  // namespace tickerhouse
