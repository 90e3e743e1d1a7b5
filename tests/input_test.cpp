#include "console/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "support/test_game.h"

namespace {

// Records what the displays are told, to check the order of prompt and answer.
struct RecordingDisplay : Display {
  std::vector<std::string> events;
  void BeforeAnswer(const Screen& s) override { events.push_back("before " + RowText(s, s.row)); }
  void AfterAnswer(const Screen&, std::string_view line) override {
    events.push_back("after " + std::string(line));
  }
};

struct InputFixture : ::testing::Test {
  TestGame t;
  Console& con = t.con();
  const Screen& s = con.screen;
  void Type(const std::string& text) {
    for (char ch : text) t.keyboard.AddKey(Key{KeyKind::kChar, static_cast<unsigned char>(ch)});
  }
  void Press(KeyKind kind) { t.keyboard.AddKey(Key{kind, 0}); }
  std::string Row(int row) { return TrimmedRow(s, row); }
};

TEST_F(InputFixture, QuestioningPromptEchoAndEnter) {
  RecordingDisplay display;
  con.displays.push_back(&display);
  Locate(con, 5, 3);
  SetColour(con, 10);
  t.Lines({"12"});
  EXPECT_EQ(InputNumber(con, "Sell how many", true), 12);
  EXPECT_EQ(Row(5), "  Sell how many? 12");
  EXPECT_EQ(CellColour(s, 5, 3), 10);
  EXPECT_EQ(CellColour(s, 5, 19), 10);
  EXPECT_EQ(s.row, 6);
  EXPECT_EQ(s.col, 1);
  ASSERT_EQ(display.events.size(), 2u);
  EXPECT_EQ(display.events[0], "before   Sell how many? " + std::string(63, ' '));
  EXPECT_EQ(display.events[1], "after 12");
}

TEST_F(InputFixture, PlainPromptHasNothingAfterIt) {
  t.Lines({"Ann"});
  EXPECT_EQ(InputText(con, "Name:", false), "Ann");
  EXPECT_EQ(Row(1), "Name:Ann");
}

TEST_F(InputFixture, PromptTakesNoFitTest) {
  Locate(con, 2, 70);
  t.Lines({""});
  InputText(con, "Press RETURN to continue", false);
  EXPECT_EQ(Row(2), std::string(69, ' ') + "Press RETUR");
  EXPECT_EQ(Row(3), "N to continue");
  EXPECT_EQ(s.row, 4);
}

TEST_F(InputFixture, BackspaceAndEscapeEditTheLineAndTheScreen) {
  Type("abc");
  Press(KeyKind::kBackspace);
  Type("d");
  Press(KeyKind::kEscape);
  Press(KeyKind::kBackspace);  // nothing left: the prompt stays
  Type("xyz");
  Press(KeyKind::kBackspace);
  Press(KeyKind::kEnter);
  EXPECT_EQ(ReadAnswerLine(con, "Q", true), "xy");
  EXPECT_EQ(Row(1), "Q? xy");
}

TEST_F(InputFixture, ControlCodesAreIgnored) {
  Type("a\x07\x1B\x7F\r\nb");
  Press(KeyKind::kEnter);
  EXPECT_EQ(ReadAnswerLine(con, "", false), "ab");
  EXPECT_EQ(Row(1), "ab");
}

TEST_F(InputFixture, LineHoldsAtMost255Characters) {
  Type(std::string(300, 'x'));
  Press(KeyKind::kBackspace);
  Type("YZ");
  Press(KeyKind::kEnter);
  const std::string line = ReadAnswerLine(con, "", false);
  EXPECT_EQ(line, std::string(254, 'x') + "Y");
  EXPECT_EQ(Row(4), std::string(14, 'x') + "Y");
}

TEST_F(InputFixture, AnswerEndingInColumn80LeavesAnEmptyRow) {
  Locate(con, 3, 1);
  t.Lines({std::string(77, 'n')});
  InputText(con, "Q", true);  // "Q? " and 77 characters fill the row
  EXPECT_EQ(Row(3), "Q? " + std::string(77, 'n'));
  EXPECT_EQ(Row(4), "");
  EXPECT_EQ(s.row, 5);
  EXPECT_EQ(s.col, 1);
}

TEST_F(InputFixture, BackspaceFollowsTheEchoAcrossAScroll) {
  Locate(con, 24, 75);
  Type("abcdefghij");  // wraps off row 24: the rows move up
  Press(KeyKind::kBackspace);
  Press(KeyKind::kBackspace);
  Press(KeyKind::kBackspace);
  Press(KeyKind::kBackspace);
  Press(KeyKind::kBackspace);
  Press(KeyKind::kBackspace);
  Press(KeyKind::kBackspace);  // back onto the row that moved up
  Type("X");                   // column 80 again: on to row 24, no scroll
  Press(KeyKind::kEnter);      // this one scrolls
  EXPECT_EQ(ReadAnswerLine(con, "? ", false), "abcX");
  EXPECT_EQ(Row(22), std::string(74, ' ') + "? abcX");
  EXPECT_EQ(Row(23), "");
  EXPECT_EQ(Row(24), "");
  EXPECT_EQ(s.row, 24);
  EXPECT_EQ(s.col, 1);
}

TEST_F(InputFixture, TextAndNumberRulesApply) {
  t.Lines({"  Smith, John", "  -2.5kg", "letters"});
  EXPECT_EQ(InputText(con, "", false), "Smith");
  EXPECT_EQ(InputNumber(con, "", false), -2.5f);
  EXPECT_EQ(InputNumber(con, "", false), 0);
}

TEST_F(InputFixture, EndOfInputThrows) {
  Type("half a line");
  EXPECT_THROW(InputText(con, "Q", false), InputEnded);
}

}  // namespace
