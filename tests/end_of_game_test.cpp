/*
 * Checks what EndOfGame does once play is over: it values each player, writes the high score
 * tables and the statistics book, and shows the results, the tables and the statistics with a
 * pause after each. Ending gives a test its own folder and a copy of the screen at every answer. A
 * test adds players, sets the day, queues answers for the pauses and may swap in a store that
 * refuses some operations, then calls EndOfGame. Writing comes before the first pause, so a test
 * that queues no answers gets InputEnded with the files already settled.
 */
#include "records/end_of_game.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "console/input.h"
#include "flow/game_end.h"
#include "flow/saved_game.h"
#include "records/high_scores.h"
#include "records/stats_book.h"
#include "store/record_file.h"
#include "support/faulty_store.h"
#include "support/temp_folder.h"
#include "support/test_game.h"

namespace tickerhouse {

namespace {

using Names = std::vector<std::string>;

struct Ending {
  TempFolder dir;
  TestGame t{true, 7};
  ScreenAtAnswers shots;
  Ending() {
    t.LoadBuiltInData();
    t.game.dataDir = dir.path;
    t.con().displays.push_back(&shots);
    // The lowest final worth is kept here, so it must start high: a worth of 12346 beats 30000,
    // while nothing positive would beat 0.
    t.state().stats.slot[2].value = 30000;  // as a loaded book has it
  }
  void AddPlayer(const std::string& name, float money) {
    GameState& s = t.state();
    ++s.numPlayers;
    s.players[s.numPlayers].playerName = name;
    s.players[s.numPlayers].money = money;
  }
  // One empty line answers one pause. Day 12 has three: results, overall table and statistics;
  // days 28 and 56 add one for their own table. With fewer lines EndOfGame throws InputEnded at
  // the first unanswered pause.
  void Answers(int n) {
    for (int i = 0; i < n; ++i) t.keyboard.AddLine("");
  }
  // The text of the screen at answer `screen` (from 0).
  std::string Text(std::size_t screen) { return ScreenText(shots.screens.at(screen)); }
  std::string First(std::size_t screen) { return TrimmedRow(shots.screens.at(screen), 1); }
  std::string Path(const std::string& name) { return dir.File(name); }
};

// A final worth and the profit a day it gives after 12 days from a start of 10000 p, in pounds:
// once rounded for the screen, once floored for the table.
struct ProfitCase {
  float worth;  // pence
  float shown;
  float table;
};

void PrintTo(const ProfitCase& c, std::ostream* os) {
  *os << "worth " << c.worth;
}

class ProfitPerDay : public ::testing::TestWithParam<ProfitCase> {};

// q is the profit in pence per day: (12346 - 10000) / 12 = 195.5. Halves go to the even neighbour,
// so 195.5 shows as 1.96 and 194.5 as 1.94. The floor goes down for losses too: -83.33 becomes
// -84, or -0.84.
TEST_P(ProfitPerDay, ShownIsNearestAndTableIsFloor) {
  TestGame t;
  t.state().day = 12;
  t.state().players[1].finalWorth = GetParam().worth;
  const float shown = ShownProfitPerDay(t.game, 1);
  EXPECT_EQ(shown, GetParam().shown);
  // -0.0f compares equal to 0, so the check above cannot tell them apart; the sign bit can.
  EXPECT_FALSE(shown == 0 && std::signbit(shown));  // never a -0
  EXPECT_EQ(TableProfitPerDay(t.game, 1), GetParam().table);
}

INSTANTIATE_TEST_SUITE_P(EndOfGame, ProfitPerDay,
                         ::testing::Values(ProfitCase{12346, 1.96f, 1.95f},   // q = 195.5
                                           ProfitCase{12334, 1.94f, 1.94f},   // q = 194.5
                                           ProfitCase{12358, 1.96f, 1.96f},   // q = 196.5
                                           ProfitCase{9000, -0.83f, -0.84f},  // q = -83.33
                                           ProfitCase{9999, 0, -0.01f},       // a tiny loss
                                           ProfitCase{10000, 0, 0}, ProfitCase{0, -8.33f, -8.34f}));

TEST(EndOfGame, ResultsValueHoldingsAndShowTheLine) {
  Ending e;
  e.AddPlayer("Ann", 10846);
  GameState& s = e.t.state();
  s.day = 12;
  s.slots[1].active = 1;
  s.slots[1].price = 150;
  s.holdings[1][1] = 10;
  s.slots[2].price = 999;  // closed: its holding counts as shares, not worth
  s.holdings[2][1] = 5;
  e.Answers(3);
  EndOfGame(e.t.game);

  // 10846 in cash + 10 x 150 = 12346. Counting the closed slot would add another 5 x 999.
  EXPECT_EQ(s.players[1].finalWorth, 12346);
  EXPECT_EQ(s.players[1].totalShares, 15);
  EXPECT_GE(e.t.clock.slept, 3.0);
  ASSERT_EQ(e.shots.screens.size(), 3u);
  const std::string results = e.Text(0);
  EXPECT_EQ(results.substr(0, results.find("\n-")),
            " The results:\n\nAnn you have  \x9C"
            "123.46    @ \x9C"
            "1.96 profit per day");
  EXPECT_EQ(CellColour(e.t.con().screen, 1, 1), 7);
  EXPECT_EQ(s.stats.slot[20].value, 1.96f);
  // The table takes the floor.
  EXPECT_EQ(FileLines(e.Path(kOverallTableFile))[1], " 1.95 ");
}

TEST(EndOfGame, ResultColoursAndStripes) {
  Ending e;
  e.AddPlayer("Ann", 12346);
  e.AddPlayer("Bob", 9000);
  e.t.state().day = 12;
  e.t.keyboard.AddLine("");
  EXPECT_THROW(EndOfGame(e.t.game), InputEnded);
  const std::string results = e.Text(0);
  // Splits off the first ten lines of the screen; rows[i] is screen row i + 1. Ann takes a text
  // line, a stripe and two blank rows, which puts Bob at index 6.
  const Names rows = [&] {
    Names r;
    std::size_t at = 0;
    for (int i = 0; i < 10; ++i) {
      const std::size_t nl = results.find('\n', at);
      r.push_back(results.substr(at, nl - at));
      at = nl + 1;
    }
    return r;
  }();
  EXPECT_EQ(rows[2],
            "Ann you have  \x9C"
            "123.46    @ \x9C"
            "1.96 profit per day");
  EXPECT_EQ(rows[3], std::string(80, '-'));
  EXPECT_EQ(rows[4], "");
  EXPECT_EQ(rows[5], "");
  EXPECT_EQ(rows[6],
            "Bob you have  \x9C"
            " 90.00    @ \x9C"
            "-.83 profit per day");
  EXPECT_EQ(rows[7], std::string(80, '-'));
}

TEST(EndOfGame, RecordsAreStrictAndPassInPlayerOrder) {
  Ending e;
  StatsBook& book = e.t.state().stats;
  book.slot[1] = {"Old  1999", 12346};
  book.slot[6] = {"x", 10};
  book.slot[20] = {"", 5};
  ASSERT_TRUE(SaveStats(e.t.game).ok());  // the book as start-up read it
  e.AddPlayer("Ann", 12346);              // equal to the most money: not a record
  e.AddPlayer("Bob", 12347);              // a penny more
  e.AddPlayer("Cy", 12347);               // equal to Bob's
  e.t.state().day = 12;
  e.Answers(3);
  EndOfGame(e.t.game);
  // Ann equals the old record and leaves it; Bob's extra penny takes it, and Cy, equal to Bob,
  // does not. For the lowest worth Ann comes first, below the preset 30000, and neither later
  // player is lower.
  EXPECT_EQ(book.slot[1].holder, "Bob  2026");
  EXPECT_EQ(book.slot[1].value, 12347);
  EXPECT_EQ(book.slot[2].holder, "Ann  2026");
  EXPECT_EQ(book.slot[2].value, 12346);
  EXPECT_EQ(book.slot[5].holder, "Ann  2026");
  EXPECT_EQ(book.slot[5].value, 12);
  EXPECT_EQ(book.slot[3].holder, "");  // no shares: 0 is not above 0
  // Each player counts once: 10 + 3 = 13. Slot 20 sums the rounded profits, and slot 7 is that sum
  // divided by the count, 10.88 / 13. The holders of slots 6 and 7 are a fixed text, so the x is
  // replaced.
  EXPECT_EQ(book.slot[6].value, 13);
  EXPECT_EQ(book.slot[6].holder, "Everyone since  1998");
  EXPECT_EQ(book.slot[7].holder, "Everyone since  1998");
  EXPECT_FLOAT_EQ(book.slot[20].value, 5 + 1.96f + 1.96f + 1.96f);
  EXPECT_FLOAT_EQ(book.slot[7].value, book.slot[20].value / 13);

  const auto saved = FileLines(e.Path("TICKR4.TK4"));
  // Two lines a slot, holder and value, for 20 slots: slot n starts at index 2 * (n - 1), so slot
  // 6 is at 10 and 11.
  ASSERT_EQ(saved.size(), 40u);
  EXPECT_EQ(saved[0], "Bob  2026");
  EXPECT_EQ(saved[10], "Everyone since  1998");
  EXPECT_EQ(saved[11], " 13 ");
  EXPECT_EQ(saved[12], "Everyone since  1998");
  EXPECT_EQ(saved[13], " 0 ");  // the average is worked out for the screen only
}

// `files` is the exact folder content afterwards, so a leftover temporary, lock or pending result
// fails the test; `titles` are the headings of the screens after the results.
struct DayCase {
  int day;
  Names files;
  Names titles;
};

void PrintTo(const DayCase& c, std::ostream* os) {
  *os << "day " << c.day;
}

class DayTables : public ::testing::TestWithParam<DayCase> {};

TEST_P(DayTables, TheDayTableIsWrittenAndShownOnItsDayOnly) {
  Ending e;
  e.AddPlayer("Ann", 12346);
  e.t.state().day = GetParam().day;
  // One more than the titles, for the results screen; the keyboard must be empty afterwards, so a
  // dropped pause is noticed.
  e.Answers(static_cast<int>(GetParam().titles.size()) + 1);
  EndOfGame(e.t.game);
  EXPECT_TRUE(e.t.keyboard.Empty());
  EXPECT_EQ(e.dir.Names(), GetParam().files);
  Names titles;
  for (std::size_t i = 1; i < e.shots.screens.size(); ++i) titles.push_back(e.First(i));
  EXPECT_EQ(e.First(0), " The results:");
  EXPECT_EQ(titles, GetParam().titles);
}

INSTANTIATE_TEST_SUITE_P(
    EndOfGame, DayTables,
    ::testing::Values(
        DayCase{12,
                {"TICKR4.TK4", "TICKR4.TXT"},
                {"Overall High Scores            # Shares    Year           \x9C / day",
                 "Statistics:"}},
        DayCase{28,
                {"TICKR4.TK4", "TICKR4.TXT", "TICKR428.TXT"},
                {"Overall High Scores            # Shares    Year           \x9C / day",
                 "28th Day High Scores           # Shares    Year           \x9C / day",
                 "Statistics:"}},
        DayCase{56,
                {"TICKR4.TK4", "TICKR4.TXT", "TICKR456.TXT"},
                {"Overall High Scores            # Shares    Year           \x9C / day",
                 "56th Day High Scores           # Shares    Year           \x9C / day",
                 "Statistics:"}},
        DayCase{32,
                {"TICKR4.TK4", "TICKR4.TXT"},
                {"Overall High Scores            # Shares    Year           \x9C / day",
                 "Statistics:"}}));

TEST(EndOfGame, TablesShownAreReadBackFromTheirFiles) {
  Ending e;
  e.AddPlayer("Ann", 12346);
  e.t.state().day = 28;
  e.Answers(4);
  EndOfGame(e.t.game);
  // Ann's 1.95 a day leads both tables; the fillers are named from surnames.
  for (int screen : {1, 2}) {
    const std::string text = e.Text(screen);
    // Screen 1 is the overall table and screen 2 the 28th day's. The first line is the heading, so
    // the leader is on the second, taken here as 80 characters.
    const std::string row2 = text.substr(text.find('\n') + 1, 80);
    EXPECT_EQ(row2.substr(0, 8), " 1 . Ann") << screen;
    EXPECT_NE(text.find(" 2 . John "), std::string::npos) << screen;
  }
  EXPECT_EQ(FileLines(e.Path("TICKR428.TXT"))[0], "Ann");
  EXPECT_EQ(FileLines(e.Path("TICKR428.TXT"))[2], " 2026 ");
}

// Refuses to create any file, as a folder without write permission does.
struct ReadOnlyFolder : FaultyStore {
  ReadOnlyFolder() {
    // The hook gets an operation's name and path; an error refuses the operation and OK lets it go
    // on. Locking is refused too because the lock is a file of its own. Reading stays possible, so
    // the old tables can still be shown.
    fault = [](std::string_view op, const std::string&) {
      const bool creates = op == "create" || op == "lock";
      return creates ? Status::Error(std::strerror(EACCES)) : Status::OK();
    };
  }
};

// Fails to create the temporaries of the record files alone: the result
// can be kept, the records cannot be written.
struct RecordFilesRefused : FaultyStore {
  RecordFilesRefused() {
    fault = [](std::string_view op, const std::string& path) {
      // The pending result and the saved game, with its lock, have these texts in their paths;
      // anything else counts as a record file.
      const bool record =
          path.find(".result") == std::string::npos && path.find("TICKR4.SAV") == std::string::npos;
      return op == "create" && record ? Status::Error(std::strerror(EACCES)) : Status::OK();
    };
  }
};

TEST(EndOfGame, FolderThatCannotBeWrittenKeepsTheOldFilesAndGoesOn) {
  Ending e;
  const std::string table = CrLf({"Old Timer", " 2.5 ", " 1999 ", " 40 "});
  const std::string book = CrLf({"Old  1999", " 50000 "});
  PutBytes(e.Path("TICKR4.TXT"), table);
  PutBytes(e.Path("TICKR428.TXT"), table);
  PutBytes(e.Path("TICKR4.TK4"), book);
  ReadOnlyFolder ops;
  e.t.game.store = &ops;
  e.AddPlayer("Ann", 12346);
  e.t.state().day = 28;
  e.Answers(4);
  EndOfGame(e.t.game);

  EXPECT_EQ(e.t.game.records.status.reason(), std::strerror(EACCES));
  EXPECT_TRUE(e.t.game.records.over);
  EXPECT_EQ(GetBytes(e.Path("TICKR4.TXT")), table);
  EXPECT_EQ(GetBytes(e.Path("TICKR428.TXT")), table);
  EXPECT_EQ(GetBytes(e.Path("TICKR4.TK4")), book);
  EXPECT_EQ(e.dir.Names(), (Names{"TICKR4.TK4", "TICKR4.TXT", "TICKR428.TXT"}));

  // Not even the result could be kept: that is said, and nothing more is
  // tried.
  const std::string results = e.Text(0);
  const std::string reason = std::strerror(EACCES);
  EXPECT_NE(results.find("Could not save " + e.Path("TICKR4.SAV.result") + ": " + reason),
            std::string::npos)
      << results;
  EXPECT_EQ(results.find("TICKR4.TXT"), std::string::npos) << results;
  // What can be read is shown: the old table.
  EXPECT_NE(e.Text(1).find(" 1 . Old Timer"), std::string::npos);
  EXPECT_NE(e.Text(2).find(" 1 . Old Timer"), std::string::npos);
}

// The result is kept first, as TICKR4.SAV.result, and goes once the records are in. One refused
// file does not stop the others from being tried, so day 28 gives three messages.
TEST(EndOfGame, EachRecordFileThatCannotBeWrittenIsNamedAndTheResultStaysPending) {
  Ending e;
  const std::string table = CrLf({"Old Timer", " 2.5 ", " 1999 ", " 40 "});
  PutBytes(e.Path("TICKR4.TXT"), table);
  RecordFilesRefused ops;
  e.t.game.store = &ops;
  e.AddPlayer("Ann", 12346);
  e.t.state().day = 28;
  e.Answers(4);
  EndOfGame(e.t.game);

  EXPECT_EQ(e.t.game.records.status.reason(), std::strerror(EACCES));
  const std::string results = e.Text(0);
  for (const char* name : {"TICKR4.TXT", "TICKR4.TK4", "TICKR428.TXT"}) {
    EXPECT_NE(results.find("Could not save " + e.Path(name) + ": " + std::strerror(EACCES)),
              std::string::npos)
        << name;
  }
  // Nothing was entered; the result waits for the next start.
  EXPECT_EQ(GetBytes(e.Path("TICKR4.TXT")), table);
  EXPECT_EQ(e.dir.Names(), (Names{"TICKR4.SAV.result", "TICKR4.TXT"}));
}

TEST(EndOfGame, SaveFailureMessageIsLightRed) {
  Ending e;
  RecordFilesRefused ops;
  e.t.game.store = &ops;
  e.AddPlayer("Ann", 12346);
  e.t.state().day = 12;
  EXPECT_THROW(EndOfGame(e.t.game), InputEnded);  // stops at the first pause
  const Screen& s = e.t.con().screen;
  // Results, one player: rows 1-4, an empty row 5, then the messages.
  EXPECT_EQ(RowText(s, 6).substr(0, 15), "Could not save ");
  EXPECT_EQ(CellColour(s, 6, 1), 12);
  // Day 12 writes two record files, the overall table and the book, hence a second message.
  EXPECT_EQ(RowText(s, 7).substr(0, 15), "Could not save ");
}

TEST(EndOfGame, InputThatEndsAfterTheRecordsKeepsThemAll) {
  Ending e;
  e.AddPlayer("Ann", 12346);
  e.t.state().day = 28;
  EXPECT_FALSE(e.t.game.records.over);
  // No answers are queued, so this stops at the results; the complete files below show that the
  // records are written before that pause.
  EXPECT_THROW(EndOfGame(e.t.game), InputEnded);
  EXPECT_TRUE(e.t.game.records.over);
  EXPECT_TRUE(e.t.game.records.status.ok());
  EXPECT_EQ(e.dir.Names(), (Names{"TICKR4.TK4", "TICKR4.TXT", "TICKR428.TXT"}));
  EXPECT_EQ(FileLines(e.Path("TICKR428.TXT")).size(), 80u);
  EXPECT_EQ(FileLines(e.Path("TICKR4.TK4")).size(), 40u);
}

// The save goes when the result is fixed, and the result with the files:
// from then on the game is never offered again, whatever happens to the
// views that follow, and its name is free.
TEST(EndOfGame, TheSaveGoesWithTheRecords) {
  Ending e;
  e.AddPlayer("Ann", 12346);
  e.t.state().day = 12;
  AutosaveGame(e.t.game);
  ASSERT_EQ(e.dir.Names(), (Names{"TICKR4.SAV", "TICKR4.SAV.lock"}));
  // The records succeed here, so neither the save, its lock nor the kept result is left.
  EXPECT_THROW(EndOfGame(e.t.game), InputEnded);
  EXPECT_TRUE(e.t.game.records.over);
  EXPECT_EQ(e.dir.Names(), (Names{"TICKR4.TK4", "TICKR4.TXT"}));
}

}  // namespace

}  // namespace tickerhouse
