/*
 * Checks the closing screen row by row: its wording, colours, line wrapping and final prompt. Four
 * tests build a Closing, whose constructor runs EndScreen to its end with one empty answer, and
 * then read the screen captured while that answer was awaited. The last test scripts no answer, so
 * it calls EndScreen itself and expects InputEnded.
 */
#include "records/end_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "console/input.h"
#include "support/test_game.h"

namespace tickerhouse {

namespace {

struct Closing {
  TestGame t;
  ScreenAtAnswers shots;
  Closing() {
    t.state().creditText = "TH-412-WORKS";
    // The display must be attached and the answer scripted before EndScreen runs, since the screen
    // is captured during that call.
    t.con().displays.push_back(&shots);
    t.Lines({""});
    EndScreen(t.game);
  }
  // The screen as it stands when the prompt waits for the answer.
  const Screen& S() { return shots.Last(); }
  std::string Row(int row) { return TrimmedRow(S(), row); }
};

TEST(EndScreen, FirstLineHasTitleVersionAndCredit) {
  Closing c;
  const std::string line1 = RowText(c.S(), 1);
  EXPECT_EQ(line1.substr(0, 31), std::string(12, ' ') + "Tickerhouse v 4.12 ");
  EXPECT_NE(line1.find(" 1998 "), std::string::npos);
  EXPECT_NE(line1.find("TH-412-WORKS"), std::string::npos);
  EXPECT_EQ(c.Row(2), "");  // the credit did not flow on
  EXPECT_EQ(CellColour(c.S(), 1, 13), 7);
}

struct LineCase {
  int row;
  const char* text;  // nullptr: the implementer's own line, only not empty
  int colour;
};

TEST(EndScreen, LinesAndColours) {
  Closing c;
  const LineCase lines[] = {
      {2, "", 7},
      {3, "Thanks for playing Tickerhouse - I hope you enjoyed it.", 3},
      {4, "", 3},
      {5, "Interested in more games?", 2},
      {6, "-------------------------", 2},
      {7, nullptr, 2},
      {8, nullptr, 2},
      {9, "", 2},
      {10, nullptr, 3},
      {11, nullptr, 3},
      {12, nullptr, 3},
      {13, nullptr, 3},
      {14, "", 3},
      {15, "Disclaimer", 2},
      {16, "----------", 2},
      {17, "This software is provided 'as is'. I make no warranty,express or implied,", 2},
      {18, "of the merchantability of this software or its fitness for any particular", 2},
      {19, "purpose. In no circumstances shall I be liable for any damage,loss of profits,", 2},
      {20, "or any indirect or consequential loss arising out of the use of this software", 2},
      {21, "or inability to use this software, even if I have been advised of the possibilit", 2},
      {22, "y of such loss.", 2},
      {23, "", 2},
      {24, "Press [RETURN] to finish", 3},
  };
  for (const LineCase& l : lines) {
    const std::string row = c.Row(l.row);
    if (l.text != nullptr) {
      EXPECT_EQ(row, l.text) << "row " << l.row;
    } else {
      EXPECT_FALSE(row.empty()) << "row " << l.row;
    }
    // A blank row has no character to look up, so its colour in the table is not checked.
    // Otherwise the offset from 0 becomes a column from 1: row 13 starts with 18 blanks, so its
    // colour is read at column 19.
    if (!row.empty()) {
      const int first = static_cast<int>(row.find_first_not_of(' ')) + 1;
      EXPECT_EQ(CellColour(c.S(), l.row, first), l.colour) << "row " << l.row;
    }
  }
}

TEST(EndScreen, TitlesListThisGameAndTheThirdRunsOn) {
  Closing c;
  EXPECT_EQ(c.Row(10).substr(0, 11), "Tickerhouse");
  // Rows 10 to 12 have the dash and a blank at offsets 16 and 17, so 18 blanks put this row's text
  // right under theirs.
  EXPECT_EQ(c.Row(13).substr(0, 18), std::string(18, ' '));
  EXPECT_NE(c.Row(13)[18], ' ');
  for (int row = 10; row <= 12; ++row) EXPECT_EQ(c.Row(row).substr(16, 2), "- ") << row;
}

TEST(EndScreen, AnEmptyAnswerEnds) {
  Closing c;
  EXPECT_TRUE(c.t.keyboard.Empty());
  // The prompt fills columns 1 to 24, which leaves the cursor at column 25.
  EXPECT_EQ(c.S().row, 24);
  EXPECT_EQ(c.S().col, 25);  // right after the prompt, nothing added
}

TEST(EndScreen, EndOfInputAtThePrompt) {
  TestGame t;
  EXPECT_THROW(EndScreen(t.game), InputEnded);
  EXPECT_EQ(RowText(t.con().screen, 24).substr(0, 24), "Press [RETURN] to finish");
}

}  // namespace

}  // namespace tickerhouse
