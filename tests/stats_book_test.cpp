/*
 * Checks the book of twenty records as it is loaded, changed in play, shown, saved and loaded
 * again over a game in progress. In the file each slot takes two lines, the holder and then the
 * value, so slot k stands at positions 2k-2 and 2k-1 of a Lines list; the tests alter a stored
 * record through these positions. LoadStats fills the game's state, RecordStat changes that state
 * alone, and SaveStats writes it back. Slot 2, the least money, is special: a value below 10 loads
 * as 30000.
 */
#include "records/stats_book.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "console/input.h"
#include "core/screen_routines.h"
#include "core/stats.h"
#include "support/temp_folder.h"
#include "support/test_game.h"

namespace tickerhouse {

namespace {

using Lines = std::vector<std::string>;

// The 40 lines of a book whose slot k holds "Holder k" and the value k.
Lines NumberedBook() {
  Lines lines;
  for (int k = 1; k <= 20; ++k) {
    lines.push_back("Holder " + std::to_string(k));
    // A saved positive number has a blank on each side, and the test that compares bytes after a
    // save depends on it.
    lines.push_back(" " + std::to_string(k) + " ");
  }
  return lines;
}

struct Book {
  TempFolder dir;
  TestGame t;
  // The game must look in the temporary folder before anything is loaded or saved.
  Book() { t.game.dataDir = dir.path; }
  std::string Path() const { return dir.File("TICKR4.TK4"); }
  void Put(const Lines& lines) { PutBytes(Path(), CrLf(lines)); }
  StatsSlot& Slot(int k) { return t.state().stats.slot[k]; }
};

struct LeastMoneyCase {
  const char* stored;
  float loaded;
};

// GoogleTest finds this by its argument type and uses it to describe the case; without it the
// struct would be shown as raw bytes.
void PrintTo(const LeastMoneyCase& c, std::ostream* os) {
  *os << "stored " << c.stored;
}

class LeastMoney : public ::testing::TestWithParam<LeastMoneyCase> {};

TEST_P(LeastMoney, BelowTenStartsAtThreeHundredPounds) {
  Book b;
  Lines lines = NumberedBook();
  // Position 3 is the value of slot 2.
  lines[3] = GetParam().stored;
  b.Put(lines);
  LoadStats(b.t.game);
  EXPECT_EQ(b.Slot(2).value, GetParam().loaded);
  EXPECT_EQ(b.Slot(2).holder, "Holder 2");
}

// 9.99 and 10 stand on either side of the limit. An empty line reads as 0 and so falls below it.
INSTANTIATE_TEST_SUITE_P(StatsBook, LeastMoney,
                         ::testing::Values(LeastMoneyCase{" 9 ", 30000},
                                           LeastMoneyCase{" 9.99 ", 30000},
                                           LeastMoneyCase{" 10 ", 10}, LeastMoneyCase{"-5 ", 30000},
                                           LeastMoneyCase{"", 30000},
                                           LeastMoneyCase{" 12345 ", 12345}));

TEST(StatsBook, MissingFileGivesAnEmptyBook) {
  Book b;
  // Set before the load to show that a missing file empties the book and does not just leave it
  // alone.
  b.Slot(4).holder = "left over";
  LoadStats(b.t.game);
  for (int k = 1; k <= 20; ++k) {
    EXPECT_EQ(b.Slot(k).holder, "") << k;
    EXPECT_EQ(b.Slot(k).value, k == 2 ? 30000 : 0) << k;
  }
  EXPECT_FALSE(Exists(b.Path()));
}

TEST(StatsBook, ShortFileTakesMissingLinesAsEmpty) {
  Book b;
  // The file ends after the holder of slot 2. Its value is then read as 0, which the rule for
  // least money turns into 30000.
  b.Put({"Ann  2001", " 20000 ", "Bob"});
  LoadStats(b.t.game);
  EXPECT_EQ(b.Slot(1).holder, "Ann  2001");
  EXPECT_EQ(b.Slot(1).value, 20000);
  EXPECT_EQ(b.Slot(2).holder, "Bob");
  EXPECT_EQ(b.Slot(2).value, 30000);
  EXPECT_EQ(b.Slot(3).holder, "");
}

TEST(StatsBook, LoadThenSaveGivesTheSameBytes) {
  Book b;
  Lines lines = NumberedBook();
  // The numbered book's own 2 would load as 30000, and the saved bytes would differ.
  lines[3] = " 12000 ";                   // a least money the load keeps
  lines[18] = "Smith, Jones & Co  1998";  // slot 10, a comma in it
  // This value and the next two are already in the form that a save writes: an exponent for a
  // small number, a minus in place of the leading blank, no zero before the point. "-0.5 " would
  // load as the same number but come back as "-.5 ".
  lines[19] = " 1.234568E-2 ";
  lines[37] = "-.5 ";      // slot 19
  lines[39] = " 123.45 ";  // slot 20
  b.Put(lines);
  LoadStats(b.t.game);
  EXPECT_EQ(b.Slot(10).holder, "Smith, Jones & Co  1998");
  EXPECT_TRUE(SaveStats(b.t.game).ok());
  EXPECT_EQ(GetBytes(b.Path()), CrLf(lines));
}

TEST(StatsBook, LeadingBlanksOfHoldersAreDropped) {
  Book b;
  b.Put({"   Ann  2001", " 1 "});
  LoadStats(b.t.game);
  EXPECT_EQ(b.Slot(1).holder, "Ann  2001");
}

TEST(StatsBook, HoldersInUtf8ReadAsCodePage437) {
  Book b;
  // In the first holder the pairs C3 A9 and C2 A3 are UTF-8 for é and £, which code page 437 has
  // as 82 and 9C. In the second these bytes stand alone, which is not valid UTF-8, so they are
  // kept as they are.
  b.Put({"Caf\xC3\xA9 \xC2\xA3  2001", " 1 ", "Old \x82 \x9C", " 2 "});
  LoadStats(b.t.game);
  EXPECT_EQ(b.Slot(1).holder, "Caf\x82 \x9C  2001");
  EXPECT_EQ(b.Slot(2).holder, "Old \x82 \x9C");
  ASSERT_TRUE(SaveStats(b.t.game).ok());
  // Both holders are saved as UTF-8, whichever way they were stored. The text compared stops
  // before the value of slot 2, which was loaded as 30000 and not as 2.
  const std::string written = "Caf\xC3\xA9 \xC2\xA3  2001\r\n 1 \r\nOld \xC3\xA9 \xC2\xA3\r\n";
  EXPECT_EQ(GetBytes(b.Path()).substr(0, written.size()), written);
}

TEST(StatsBook, RecordStatNamesTheHolderAndTheYear) {
  TestGame t;
  // The old text is longer than the new one, so any part of it left behind would show.
  t.state().stats.slot[4].holder = "Someone with a much longer holder text  1999";
  RecordStat(t.game, 4, 250, "Alice");
  EXPECT_EQ(t.state().stats.slot[4].holder, "Alice  2026");
  EXPECT_EQ(t.state().stats.slot[4].value, 250);
  // The year is taken from the end of the calendar's date at the moment of recording.
  t.calendar.date = "01-02-1998";
  RecordStat(t.game, 9, 1.5f, "Bob Smith, Esq");
  EXPECT_EQ(t.state().stats.slot[9].holder, "Bob Smith, Esq  1998");
}

TEST(StatsBook, RecordsDuringPlayWriteNoFile) {
  Book b;
  b.Put(NumberedBook());
  const std::string before = GetBytes(b.Path());
  LoadStats(b.t.game);
  RecordStat(b.t.game, 4, 900, "Abel Oil Company");
  RecordStat(b.t.game, 9, 12.5f, "Ann");
  EXPECT_THROW(PressReturn(b.t.con()), InputEnded);  // the game is abandoned here
  EXPECT_EQ(GetBytes(b.Path()), before);
  // The folder must hold the book alone, with no temporary file beside it.
  EXPECT_EQ(b.dir.Names(), std::vector<std::string>{"TICKR4.TK4"});
}

TEST(StatsBook, ShowStatisticsPutsCategoryKOnRow2kPlus2) {
  TestGame t;
  t.LoadBuiltInData();
  StatsBook& book = t.state().stats;
  for (int k = 1; k <= 9; ++k) {
    book.slot[k].value = static_cast<float>(k * 100);
    book.slot[k].holder = "H" + std::to_string(k) + "  2020";
  }
  // The average is slot 20 divided by slot 6, 10 / 4 = 2.5. It replaces the 99 in slot 7 but
  // leaves the holder there, so "H7" is still shown.
  book.slot[6].value = 4;
  book.slot[20].value = 10;
  book.slot[7].value = 99;
  ComputeAverageProfit(t.game);
  ShowStatistics(t.game);
  EXPECT_EQ(book.slot[7].value, 2.5f);
  const Screen& s = t.con().screen;
  EXPECT_EQ(RowText(s, 1).substr(0, 12), "Statistics: ");
  EXPECT_EQ(CellColour(s, 1, 1), 7);
  for (int k = 1; k <= 9; ++k) {
    // Category 1 stands on row 4 and category 9 on row 20, with a blank row above each; the cursor
    // ends on row 21.
    const int row = 2 * k + 2;
    EXPECT_EQ(RowText(s, row).substr(0, book.categoryName[k].size()), book.categoryName[k]) << k;
    EXPECT_EQ(RowText(s, row - 1), std::string(80, ' ')) << k;
  }
  EXPECT_EQ(ScreenText(s).substr(0, 55),
            "Statistics:\n\n\nMost money  : 100   (H1  2020)\n\nLeast mon");
  EXPECT_EQ(RowText(s, 16).substr(0, 42), "Average Average Profit  : 2.5   (H7  2020)");
  EXPECT_EQ(CellColour(s, 4, 1), 11);
  EXPECT_EQ(CellColour(s, 4, 13), 11);  // the ":"
  EXPECT_EQ(CellColour(s, 4, 15), 9);   // the value
  EXPECT_EQ(s.row, 21);
  EXPECT_EQ(s.col, 1);
}

TEST(StatsBook, AverageOfABookWithNoPlayersIsZero) {
  TestGame t;
  t.LoadBuiltInData();
  // Slot 6, the divisor, is still 0 here. A plain division would give infinity, so the result has
  // to be set to 0.
  t.state().stats.slot[20].value = 5;
  ComputeAverageProfit(t.game);
  EXPECT_EQ(t.state().stats.slot[7].value, 0);
}

// Another game saved its records while this one played: the book is read
// again, and only this game's own records of play (the highest share price,
// the highest dividend, the best dividend session) are kept where they are
// better than what the other game left.
TEST(StatsBook, ReloadTakesWhatOthersSavedAndKeepsThisGamesBetterRecordsOfPlay) {
  Book b;
  b.Put(NumberedBook());
  LoadStats(b.t.game);
  // A record of play stays only if it is strictly greater than the one in the file: 400 beats 300,
  // but 8 against 8 gives way to "Holder 8".
  b.Slot(kHighestPriceStat) = {"Mine Oil  2026", 400};   // beats the other game
  b.Slot(kHighestDividendStat) = {"Mine Oil  2026", 8};  // equal: the file's stands
  b.Slot(kBestDividendPeriodStat) = {"Holder 9", 9};     // as loaded, beaten since
  // Outside the three records of play the file wins even over a greater value, so this 99999 must
  // become 500.
  b.Slot(kMostMoneyStat) = {"Not kept", 99999};          // set only at the end
  Lines other = NumberedBook();
  other[1] = " 500 ";         // most money
  other[3] = " 5 ";           // least money below 10: starts at 30000 again
  other[6] = "Theirs  2025";  // highest price
  other[7] = " 300 ";
  other[15] = " 8 ";           // highest dividend: equal to this game's
  other[16] = "Theirs  2025";  // best dividend session, better than at start-up
  other[17] = " 20 ";
  other[22] = "Their slot 12";
  // The file has to change between LoadStats and ReloadStats, as it would if the other game ended
  // while this one was still being played.
  b.Put(other);

  ReloadStats(b.t.game);
  EXPECT_EQ(b.Slot(kHighestPriceStat).holder, "Mine Oil  2026");
  EXPECT_EQ(b.Slot(kHighestPriceStat).value, 400);
  EXPECT_EQ(b.Slot(kHighestDividendStat).holder, "Holder 8");
  EXPECT_EQ(b.Slot(kBestDividendPeriodStat).holder, "Theirs  2025");
  EXPECT_EQ(b.Slot(kBestDividendPeriodStat).value, 20);
  EXPECT_EQ(b.Slot(kMostMoneyStat).value, 500);
  EXPECT_EQ(b.Slot(kLeastMoneyStat).value, 30000);
  EXPECT_EQ(b.Slot(12).holder, "Their slot 12");
}

}  // namespace

}  // namespace tickerhouse
