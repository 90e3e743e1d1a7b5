/*
 * Checks how a result enters the 20-place high score table, how the table is drawn, and how it is
 * stored in a file. The insert tests set up a Table, queue one random draw for each zero entry
 * expected to be renamed, call InsertHighScore and compare values, names and draws used. The
 * display and file tests use Shown, which adds a temporary data folder, and pass entries through
 * SaveHighScores, LoadHighScores and ShowHighScores. Draws must be queued before the insert that
 * uses them.
 */
#include "records/high_scores.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/record_file.h"
#include "support/temp_folder.h"
#include "support/test_game.h"

namespace tickerhouse {

namespace {

using Values = std::vector<float>;

struct Table {
  TestGame t;
  Table() { t.LoadBuiltInData(); }
  // Returns the live entry, so a test can also write through it; places count from 1.
  HighScoreEntry& E(int i) { return t.state().highScores.entry[i]; }
  // Entries from 1 with these values, named "P1", "P2", ...; the rest 0.
  void Set(const Values& values) {
    // All 20 places are overwritten, so nothing from an earlier step survives. A value of 0 also
    // gets year 0, while shares is 10 in each entry.
    for (int i = 1; i <= 20; ++i) {
      const float v = i <= static_cast<int>(values.size()) ? values[i - 1] : 0;
      E(i) = HighScoreEntry{"P" + std::to_string(i), v, v != 0 ? 1998.0f : 0.0f, 10};
    }
  }
  Values PerDay() {
    Values v;
    for (int i = 1; i <= 20; ++i) v.push_back(E(i).perDay);
    return v;
  }
  // Scripts one draw per filler, naming them surname 1, 2, ... in turn.
  void ScriptFillerDraws(int fillers) {
    // Draws are used in the order they are queued, so the k-th filler from the top gets surname k.
    for (int k = 1; k <= fillers; ++k)
      t.scripted.values.push_back(DrawFor(k, t.state().surnameCount));
  }
  std::string Surname(int k) { return t.state().surnames[k]; }
};

HighScoreEntry Candidate(const std::string& name, float perDay) {
  return HighScoreEntry{name, perDay, 2026, 42};
}

Values WithZeros(Values v) {
  v.resize(20, 0);
  return v;
}

TEST(HighScores, CandidateGoesBetweenAndEveryFillerIsRenamed) {
  Table tb;
  tb.Set({5, 4, 3});
  // Three old entries and the new one take places 1 to 4, which leaves 20 - 4 = 16 fillers with
  // one draw each.
  tb.ScriptFillerDraws(16);
  InsertHighScore(tb.t.game, Candidate("New", 3.5f));
  EXPECT_EQ(tb.PerDay(), WithZeros({5, 4, 3.5f, 3}));
  EXPECT_EQ(tb.E(3).name, "New");
  EXPECT_EQ(tb.E(3).year, 2026);
  EXPECT_EQ(tb.E(3).shares, 42);
  EXPECT_EQ(tb.E(4).name, "P3");
  for (int i = 5; i <= 20; ++i) EXPECT_EQ(tb.E(i).name, "John " + tb.Surname(i - 4)) << i;
  EXPECT_EQ(tb.t.scripted.draws, 16);
}

TEST(HighScores, EqualValueLandsBelow) {
  Table tb;
  tb.Set({5, 4, 3});
  tb.ScriptFillerDraws(16);
  InsertHighScore(tb.t.game, Candidate("New", 4));
  EXPECT_EQ(tb.E(2).name, "P2");
  EXPECT_EQ(tb.E(3).name, "New");
  EXPECT_EQ(tb.E(4).name, "P3");
}

TEST(HighScores, ZeroCandidatePassesTheGateAndOnlyRenamesFillers) {
  Table tb;
  tb.Set({5, 4, 3});
  // Entry 20 holds 0 and a candidate of 0 is not below it, so the insert goes ahead, but the
  // candidate outranks nothing. Places 4 to 20 stay at zero, which makes 17 renames.
  tb.ScriptFillerDraws(17);
  InsertHighScore(tb.t.game, Candidate("New", 0));
  EXPECT_EQ(tb.PerDay(), WithZeros({5, 4, 3}));
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(tb.E(i).name, "P" + std::to_string(i));
  for (int i = 4; i <= 20; ++i) EXPECT_EQ(tb.E(i).name, "John " + tb.Surname(i - 3)) << i;
  EXPECT_EQ(tb.t.scripted.draws, 17);
}

TEST(HighScores, CandidateBelowEntryTwentyChangesNothing) {
  Table tb;
  tb.Set({5, 4, 3});
  const HighScoreTable before = tb.t.state().highScores;
  // The value is below the 0 in entry 20, so the table is left alone and not even the fillers are
  // renamed.
  InsertHighScore(tb.t.game, Candidate("New", -0.01f));
  EXPECT_EQ(tb.t.scripted.draws, 0);
  for (int i = 1; i <= 20; ++i) EXPECT_EQ(tb.E(i).name, before.entry[i].name);
  EXPECT_EQ(tb.PerDay(), WithZeros({5, 4, 3}));
}

TEST(HighScores, FullTableEqualToTheLastChangesNoPlace) {
  Table tb;
  Values full;
  for (int i = 20; i >= 1; --i) full.push_back(static_cast<float>(i));
  tb.Set(full);
  // A tie with entry 20 ranks below it, so the candidate falls off the end. No entry is 0, so no
  // draw is used either.
  InsertHighScore(tb.t.game, Candidate("New", 1));
  EXPECT_EQ(tb.PerDay(), full);
  EXPECT_EQ(tb.E(20).name, "P20");
  InsertHighScore(tb.t.game, Candidate("Low", 0.99f));
  EXPECT_EQ(tb.E(20).name, "P20");
  EXPECT_EQ(tb.t.scripted.draws, 0);
}

TEST(HighScores, ResultAboveFiftySixIsClearedAndNamedLater) {
  Table tb;
  tb.Set({5, 4, 3});
  tb.ScriptFillerDraws(16);
  InsertHighScore(tb.t.game, Candidate("Zed", 60));
  // The 60 wins place 1 and is stored there as 0. The marked entry keeps its name during this
  // call: only the 16 zeros below the old entries are renamed.
  EXPECT_EQ(tb.PerDay(), WithZeros({0, 5, 4, 3}));
  EXPECT_EQ(tb.E(1).name, "# Zed");
  EXPECT_EQ(tb.E(1).year, 2026);
  EXPECT_EQ(tb.E(2).name, "P1");
  EXPECT_EQ(tb.t.scripted.draws, 16);

  // The cleared entry stands at the top of a table that is no longer sorted:
  // the next candidate changes places with it there, and the cleared entry
  // is carried down past the fillers and out.
  tb.ScriptFillerDraws(16);
  InsertHighScore(tb.t.game, Candidate("Ann", 2));
  EXPECT_EQ(tb.PerDay(), WithZeros({2, 5, 4, 3}));
  EXPECT_EQ(tb.E(1).name, "Ann");
  for (int i = 1; i <= 20; ++i) EXPECT_NE(tb.E(i).name, "# Zed");
}

TEST(HighScores, ClearedEntryInsideTheTableGetsAFillerNameNextTime) {
  Table tb;
  tb.Set({5, 4, 3});
  tb.E(2).perDay = 0;
  tb.E(2).name = "# Old";
  // Places 2 and 4 to 20 hold 0, which makes 18 fillers. Place 2 is the first of them, so it takes
  // surname 1.
  tb.ScriptFillerDraws(18);
  InsertHighScore(tb.t.game, Candidate("New", 0));
  EXPECT_EQ(tb.E(2).name, "John " + tb.Surname(1));
}

TEST(HighScores, EachFillerDrawsOneSurnameInEntryOrder) {
  Table tb;
  tb.Set({});
  // Running the surnames backwards ties each place to its own draw: place 2 gets 336, and place
  // 20, the 19th filler, gets 336 - 18 = 318.
  for (int i = 0; i < 19; ++i) tb.t.scripted.values.push_back(DrawFor(336 - i, 336));
  InsertHighScore(tb.t.game, Candidate("Ann", 1.5f));
  EXPECT_EQ(tb.E(1).name, "Ann");
  EXPECT_EQ(tb.E(2).name, "John Smith");  // entry 336
  EXPECT_EQ(tb.E(20).name, "John " + tb.Surname(318));
  EXPECT_EQ(tb.t.scripted.draws, 19);
}

struct Shown {
  TempFolder dir;
  Table tb;
  Shown() { tb.t.game.dataDir = dir.path; }
  const Screen& S() { return tb.t.con().screen; }
  std::string Cols(int row, int col, int n) { return RowText(S(), row).substr(col - 1, n); }
};

TEST(HighScores, ShowDrawsTheColumns) {
  Shown sh;
  sh.tb.Set({9.99f, 0});
  sh.tb.E(1) = HighScoreEntry{"Ann", 10, 1998, 1234};
  sh.tb.E(2) = HighScoreEntry{"Bob, Jr", 9.99f, 2026, 7};
  sh.tb.E(3) = HighScoreEntry{"John Abel", 0, 0, 0};
  sh.tb.E(10) = HighScoreEntry{"Tenth", -0.5f, 2001, 3};
  // The table goes through the file and is blanked in between, so the screen can only show what
  // was read back.
  ASSERT_TRUE(SaveHighScores(sh.tb.t.game, kOverallTableFile).ok());
  sh.tb.Set({});
  LoadHighScores(sh.tb.t.game, kOverallTableFile);
  ShowHighScores(sh.tb.t.con(), sh.tb.t.state().highScores, "Overall High Scores");

  const Screen& s = sh.S();
  EXPECT_EQ(RowText(s, 1).substr(0, 65),
            "Overall High Scores            # Shares    Year           \x9C / day");
  EXPECT_EQ(CellColour(s, 1, 1), 13);
  EXPECT_EQ(CellColour(s, 1, 59), 13);
  EXPECT_EQ(RowText(s, 2).substr(0, 9), " 1 . Ann ");
  EXPECT_EQ(CellColour(s, 2, 2), 14);
  EXPECT_EQ(CellColour(s, 2, 4), 14);
  EXPECT_EQ(CellColour(s, 2, 6), 7);
  EXPECT_EQ(sh.Cols(2, 32, 5), "1,234");
  EXPECT_EQ(sh.Cols(2, 44, 4), "1998");
  // The literal is split because a hex escape would take the digits after it as its own. A value
  // of 10 needs one column more than 9.99 does, so seven characters are compared here and six for
  // the next entry.
  EXPECT_EQ(sh.Cols(2, 59, 7),
            "\x9C"
            "10.00 ");
  EXPECT_EQ(RowText(s, 3).substr(0, 12), " 2 . Bob, Jr");
  EXPECT_EQ(sh.Cols(3, 32, 5), "    7");
  EXPECT_EQ(sh.Cols(3, 59, 6),
            "\x9C"
            "9.99 ");
  EXPECT_EQ(sh.Cols(4, 44, 4), "    ");  // year 0 is left blank
  EXPECT_EQ(sh.Cols(4, 32, 5), "    0");
  EXPECT_EQ(sh.Cols(4, 59, 6),
            "\x9C"
            "0.00 ");
  EXPECT_EQ(RowText(s, 11).substr(0, 12), " 10 . Tenth ");
  // Entry 10 stays below the zeros above it, as drawing does not sort. The minus sign takes the
  // place of the leading digit, so -0.5 shows as -.50.
  EXPECT_EQ(sh.Cols(11, 59, 5), "\x9C-.50");
  EXPECT_EQ(RowText(s, 21).substr(0, 6), " 20 . ");
  EXPECT_EQ(RowText(s, 22), std::string(80, ' '));
  // The heading takes row 1 and the entries rows 2 to 21, so the cursor ends at the start of row
  // 22.
  EXPECT_EQ(s.row, 22);
  EXPECT_EQ(s.col, 1);
}

TEST(HighScores, ShowOfAMissingFileIsAnEmptyTable) {
  Shown sh;
  LoadHighScores(sh.tb.t.game, kDay28TableFile);
  ShowHighScores(sh.tb.t.con(), sh.tb.t.state().highScores, "28th Day High Scores");
  EXPECT_EQ(RowText(sh.S(), 2).substr(0, 5), " 1 . ");
  EXPECT_EQ(sh.Cols(2, 32, 5), "    0");
  EXPECT_EQ(sh.Cols(2, 59, 6),
            "\x9C"
            "0.00 ");
  // Loading a missing file must not create it.
  EXPECT_FALSE(Exists(sh.dir.File(kDay28TableFile)));
}

TEST(HighScores, FileHoldsEightyLinesAndReadsBack) {
  Shown sh;
  sh.tb.Set({});
  sh.tb.E(1) = HighScoreEntry{"Smith, Jones", 0.5f, 2026, 1200};
  sh.tb.E(2) = HighScoreEntry{"# Zed \x9C", 0, 2026, 3};
  ASSERT_TRUE(SaveHighScores(sh.tb.t.game, kDay56TableFile).ok());
  const std::string bytes = GetBytes(sh.dir.File(kDay56TableFile));
  // An entry is four lines: name, value per day, year and shares, so 20 entries make 80. A name
  // stands without quotes even if it holds a comma, and the \x9C byte is stored as the two bytes
  // C2 A3 and turned back on loading.
  const std::string head =
      "Smith, Jones\r\n .5 \r\n 2026 \r\n 1200 \r\n# Zed \xC2\xA3\r\n 0 \r\n 2026 \r\n 3 \r\n";
  const std::string tail = "P20\r\n 0 \r\n 0 \r\n 10 \r\n";
  EXPECT_EQ(bytes.substr(0, head.size()), head);
  EXPECT_EQ(FileLines(sh.dir.File(kDay56TableFile)).size(), 80u);
  EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);

  // Different values go in first, so the checks below cannot pass on what was there before the
  // load.
  sh.tb.Set({7, 7});
  LoadHighScores(sh.tb.t.game, kDay56TableFile);
  EXPECT_EQ(sh.tb.E(1).name, "Smith, Jones");
  EXPECT_EQ(sh.tb.E(1).perDay, 0.5f);
  EXPECT_EQ(sh.tb.E(1).year, 2026);
  EXPECT_EQ(sh.tb.E(1).shares, 1200);
  EXPECT_EQ(sh.tb.E(2).name, "# Zed \x9C");
  EXPECT_EQ(sh.tb.E(20).name, "P20");
}

TEST(HighScores, LoadDropsLeadingBlanksAndTakesMissingLinesAsEmpty) {
  Shown sh;
  // Entry 1 has its four lines and entry 2 only a name. The unreadable year becomes 0 without
  // shifting the shares line after it, and the 9s set next must give way to 0 where the file has
  // run out.
  PutBytes(sh.dir.File(kOverallTableFile), CrLf({"   Ann", " 1.25 ", "junk", " 3 ", "Bob"}));
  sh.tb.Set({9, 9, 9});
  LoadHighScores(sh.tb.t.game, kOverallTableFile);
  EXPECT_EQ(sh.tb.E(1).name, "Ann");
  EXPECT_EQ(sh.tb.E(1).perDay, 1.25f);
  EXPECT_EQ(sh.tb.E(1).year, 0);
  EXPECT_EQ(sh.tb.E(1).shares, 3);
  EXPECT_EQ(sh.tb.E(2).name, "Bob");
  EXPECT_EQ(sh.tb.E(2).perDay, 0);
  EXPECT_EQ(sh.tb.E(3).name, "");
  EXPECT_EQ(sh.tb.E(3).perDay, 0);
}

}  // namespace

}  // namespace tickerhouse
