#include "flow/pages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/screen.h"
#include "support/test_game.h"
#include "turn/trading_floor.h"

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

// Everything a page says, its rows joined by blanks.
std::string PageText(const Screen& page) {
  std::string all;
  for (int row = 1; row <= 24; ++row) all += Row(page, row) + " ";
  return all;
}

TEST(HelpPage, TwoPagesAboveRow25EachNamingItsKeys) {
  struct Case {
    int number;
    std::string keys;
    std::vector<std::string> said;
  };
  const Case cases[] = {
      {1,
       "Esc, Enter, F1 or Tab: back to the game   Space or PgDn: page 2",
       {"its yield, the dividend as a part of the price (100 x dividend / price",
        "a red X marks an empty slot", "0 or just Enter to pass", "buy 0 (or just Enter)",
        "selling 0 (or Enter) ends the turn", "Once a slot is chosen the turn cannot go back",
        "One trade a day", "prices do not move during the turns", "bankrupt", "unit trust",
        "buys back its shares"}},
      {2,
       "Esc, Enter, F1 or Tab: back to the game   PgUp or Backspace: page 1",
       {"every fourth day (days 4, 8, 12, ...)", "every other dividend day",
        "days 12, 20, 28, 36, 44 and 52, then day 56, then every eighth day",
        "profit per day is (worth - \234100.00) / days played",
        "the FTSE at the end of each day, so that its last bar is the FTSE on today's floor",
        "Green bars stand at or above 5000", "red bars below it", "is a dividend day", "TICKR4.TK4",
        "F1 or Tab this help", "F2 the chart", "Ctrl-C"}},
  };
  for (const Case& c : cases) {
    Screen page;
    ASSERT_TRUE(WriteHelpPage(c.number, page));
    EXPECT_EQ(Row(page, 1), "How to play Tickerhouse   page " + std::to_string(c.number) + " of 2");
    EXPECT_EQ(Row(page, 24), c.keys);
    EXPECT_EQ(Row(page, 25), "") << "row 25 is the terminal's";
    const std::string all = PageText(page);
    for (const std::string& said : c.said) EXPECT_NE(all.find(said), std::string::npos) << said;
    for (int row = 1; row <= 24; ++row)
      for (int col = 1; col <= kScreenCols; ++col)
        EXPECT_FALSE(page.cells[row - 1][col - 1].ch != ' ' &&
                     ShowsBlank(page.cells[row - 1][col - 1]))
            << "page " << c.number << " row " << row << " column " << col
            << " is shown black on black";
  }
  Screen page;
  EXPECT_FALSE(WriteHelpPage(0, page));
  EXPECT_FALSE(WriteHelpPage(3, page));
}

TEST(MarketChart, ADayABarOnItsScale) {
  Screen page;
  WriteMarketChart({5000, 5100, 4900}, page);
  EXPECT_EQ(Row(page, 1), "Market index (FTSE) at the end of each day");
  // Three columns a day; the scale's ends are the lowest and highest index.
  EXPECT_EQ(RowText(page, 3).substr(0, 9), "    5100\xB3");
  EXPECT_EQ(RowText(page, 11).substr(0, 9), "    5000\xB3");
  EXPECT_EQ(RowText(page, 20).substr(0, 9), "    4900\xB3");
  EXPECT_EQ(RowText(page, 21).substr(8, 71), "\xC0" + std::string(70, '\xC4'))
      << "no dividend day yet";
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
  // The last bar's day and value, as the floor of day 3 shows its FTSE.
  EXPECT_EQ(Row(page, 22), std::string(9, ' ') + "start  end of day 2: FTSE 4900");
  EXPECT_EQ(Row(page, 23),
            std::string(9, ' ') + "green: at or above 5000 (the start)   red: below");
  EXPECT_EQ(CellColour(page, 23, 10), 10);
  EXPECT_EQ(CellColour(page, 23, 15), 7);
  EXPECT_EQ(CellColour(page, 23, 48), 12);
  EXPECT_EQ(Row(page, 24), "Esc, Enter or F2: back to the game   F1 or Tab: help");
  EXPECT_EQ(Row(page, 25), "");
}

// Days 4, 8, 12, ... are marked under the axis, in yellow, below the middle
// of their bar; a column of averaged days is marked when it holds one.
TEST(MarketChart, DividendDaysMarkedUnderTheAxis) {
  struct Case {
    int days;
    std::vector<int> marked;  // columns
    std::string last;         // row 22 from column 10
  };
  // 3 days a column (47 columns): of each four columns, days 9-11, 21-23,
  // ... hold no dividend day; nor does the first, of days 0-2.
  std::vector<int> byThrees;
  for (int c = 1; c < 47; ++c)
    if (c % 4 != 3) byThrees.push_back(10 + c);
  const Case cases[] = {
      // 3 columns a day: days 4, 8 and 12 under the middle of their bars.
      {13, {23, 35, 47}, "start" + std::string(10, ' ') + "end of day 12: FTSE 5012"},
      {141, byThrees, "start" + std::string(17, ' ') + "end of day 140: FTSE 5012"},
      // 4 days a column: every column would be marked, so none is.
      {211, {}, ""},
  };
  for (const Case& c : cases) {
    // The last bar's label ends with the bar (column 48; 56).
    std::vector<float> history(c.days, 5000.0f);
    history.back() = 5012.0f;
    Screen page;
    WriteMarketChart(history, page);
    const std::string axis = RowText(page, 21);
    std::vector<int> marked;
    for (int col = 10; col <= 79; ++col) {
      if (static_cast<unsigned char>(axis[col - 1]) == 194) {
        marked.push_back(col);
        EXPECT_EQ(CellColour(page, 21, col), 14) << c.days << " days, column " << col;
      } else {
        EXPECT_EQ(static_cast<unsigned char>(axis[col - 1]), 196)
            << c.days << " days, column " << col;
      }
    }
    EXPECT_EQ(marked, c.marked) << c.days << " days";
    if (!c.last.empty()) {
      EXPECT_EQ(Row(page, 22).substr(9), c.last);
    }
    const bool legend = Row(page, 23).find("\xC2: a dividend day") != std::string::npos;
    EXPECT_EQ(legend, !c.marked.empty()) << c.days << " days";
  }
}

TEST(MarketChart, ALongGameIsAveragedToFit) {
  std::vector<float> history;
  for (int day = 0; day <= 700; ++day) history.push_back(1000.0f + day);
  Screen page;
  WriteMarketChart(history, page);
  EXPECT_EQ(Row(page, 1), "Market index (FTSE) at the end of each day; a column averages 11 days");
  // 64 columns of 11 days (the last of 8): the first averages days 0 to 10,
  // the last days 693 to 700.
  EXPECT_EQ(RowText(page, 20).substr(0, 8), "    1005");
  EXPECT_EQ(RowText(page, 3).substr(0, 8), "    1697");
  EXPECT_EQ(BarAt(page, 10).halves, 1);
  EXPECT_EQ(BarAt(page, 73).halves, 36);
  EXPECT_EQ(BarAt(page, 74).halves, 0);
  for (int col = 11; col <= 73; ++col)
    EXPECT_GE(BarAt(page, col).halves, BarAt(page, col - 1).halves);
  EXPECT_EQ(Row(page, 22),
            std::string(9, ' ') + "start" + std::string(34, ' ') + "end of day 700: FTSE 1700");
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
  EXPECT_EQ(Row(page, 1), "Market index (FTSE) at the end of each day");
}

// The pages read the game and change nothing of it.
TEST(GamePages, WriteTheGamesIndexAndChangeNothing) {
  TestGame t;
  t.state().indexHistory = {5000, 5100, 4900};
  const GameState before = t.state();
  GamePages pages(t.state());
  Screen page;
  ASSERT_TRUE(pages.WritePage(KeyKind::kChart, 1, page));
  EXPECT_EQ(Row(page, 22).substr(9), "start  end of day 2: FTSE 4900");
  EXPECT_FALSE(pages.WritePage(KeyKind::kChart, 2, page));
  ASSERT_TRUE(pages.WritePage(KeyKind::kHelp, 1, page));
  EXPECT_EQ(Row(page, 1), "How to play Tickerhouse   page 1 of 2");
  ASSERT_TRUE(pages.WritePage(KeyKind::kHelp, 2, page));
  EXPECT_EQ(Row(page, 1), "How to play Tickerhouse   page 2 of 2");
  EXPECT_FALSE(pages.WritePage(KeyKind::kHelp, 3, page));
  EXPECT_FALSE(pages.WritePage(KeyKind::kEnter, 1, page));
  EXPECT_EQ(t.state().indexHistory, before.indexHistory);
  EXPECT_EQ(t.scripted.draws, 0);
}

// On the floor of day d the chart's last bar is the day before's end, the
// FTSE the floor's heading shows, in the same figures.
TEST(GamePages, TheChartEndsAtTheFloorsFtse) {
  TestGame t;
  t.LoadBuiltInData();
  t.state().numPlayers = 1;
  t.state().day = 11;
  t.state().daysToDividend = 1;
  t.state().indexHistory = {5000, 5012.3f, 4987.6f, 5001, 5020,   4999.9f,
                            5003, 5004,    5005,    5006, 5123.4f};
  ListSlot(t.state(), 1, "Rush Electricity Company", 2, 103, 2);
  for (int i = 0; i < 80; ++i) t.scripted.values.push_back(0.25f);
  TradingFloorScreen(t.game);
  const std::string heading = Row(t.con().screen, 1);
  ASSERT_NE(heading.find("Day  11 . FTSE  5123.4"), std::string::npos) << heading;
  Screen page;
  GamePages(t.state()).WritePage(KeyKind::kChart, 1, page);
  EXPECT_NE(Row(page, 22).find("end of day 10: FTSE 5123.4"), std::string::npos) << Row(page, 22);
}

}  // namespace

}  // namespace tickerhouse
