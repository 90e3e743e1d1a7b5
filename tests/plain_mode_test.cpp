#include "console/plain_mode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/input.h"
#include "console/screen.h"
#include "support/string_lines.h"
#include "support/test_game.h"
#include "support/write_recorder.h"

namespace tickerhouse {

namespace {

// The keys as text: characters as themselves, "<" Backspace, "|" Enter,
// "$" the end of input.
std::string TypedKeys(const std::string& input, int reads) {
  StringLineSource in(input);
  PlainKeyboard keyboard(in);
  std::string typed;
  for (int i = 0; i < reads; ++i) {
    const Key key = keyboard.ReadKey();
    switch (key.kind) {
      case KeyKind::kChar:
        typed.push_back(static_cast<char>(key.ch));
        break;
      case KeyKind::kBackspace:
        typed += "<";
        break;
      case KeyKind::kEscape:
        typed += "^";
        break;
      case KeyKind::kEnter:
        typed += "|";
        break;
      case KeyKind::kEnd:
        typed += "$";
        break;
      case KeyKind::kHelp:
      case KeyKind::kChart:
      case KeyKind::kPageDown:
      case KeyKind::kPageUp:
        typed += "?";  // plain input has no page keys
        break;
    }
  }
  return typed;
}

TEST(PlainKeyboard, LinesBecomeKeys) {
  struct Case {
    std::string input;
    std::string keys;
  };
  const Case cases[] = {
      {"2\nAnn\n", "2|Ann|$$$"},
      {"2\r\nAnn\r\n", "2|Ann|$$$"},  // CR LF
      {"2\nAnn", "2|Ann|$$$$"},       // a last line without LF counts
      {"", "$$$$$$$$$"},              // nothing at all: ended from the start
      {"\n\n", "||$$$$$$$"},          // empty lines are answers
      {"\xC2\xA3"
       "5\n",
       "\x9C"
       "5|$$$$$$"},  // the pound sign is one character
      {"a\tb\x1B"
       "c\x01\n",
       "abc|$$$$$"},  // control codes never type
      {"ab\x08"
       "c\x7F\n",
       "ab<c<|$$$"},  // 8 and 127 are Backspace
      {"a\xFF"
       "b\xC3\n",
       "ab|$$$$$$"},  // bytes that are not UTF-8 are dropped
      {"a\xE2\x82\xAC"
       "b\n",
       "ab|$$$$$$"},  // the euro sign is not in code page 437
      {"\xC0\xAF"
       "x\n",
       "x|$$$$$$$"},            // an overlong form is not a character
      {"a\rb\n", "ab|$$$$$$"},  // a lone CR inside a line is a control
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.input));
    EXPECT_EQ(TypedKeys(c.input, static_cast<int>(c.keys.size())), c.keys);
  }
}

TEST(PlainKeyboard, AHugeLineTypesOnlyItsFirstBytes) {
  StringLineSource in(std::string(20 * 1024 * 1024, 'x') + "\nnext\n");
  PlainKeyboard keyboard(in);
  std::size_t chars = 0;
  Key key;
  while ((key = keyboard.ReadKey()).kind == KeyKind::kChar) ++chars;
  EXPECT_EQ(chars, kMaxLineBytes);
  EXPECT_EQ(key.kind, KeyKind::kEnter);
  std::string next;
  while ((key = keyboard.ReadKey()).kind == KeyKind::kChar)
    next.push_back(static_cast<char>(key.ch));
  EXPECT_EQ(next, "next") << "the line after a huge one is read whole";
}

TEST(PlainDisplay, ShowsTheScreenAtEveryAnswer) {
  TestGame t;
  StringSink out;
  PlainDisplay display(out);
  t.con().displays = {&display};
  t.Lines({"Bob"});
  Locate(t.con(), 2, 3);
  SetColour(t.con(), 12);
  PrintText(t.con(),
            "Price \x9C"
            "5 ");
  Locate(t.con(), 4, 80);
  PrintText(t.con(), "\x01");  // a picture, not a control code
  Locate(t.con(), 5, 1);
  EXPECT_EQ(InputText(t.con(), "Name:", false), "Bob");
  // Trailing blanks cut, empty rows inside kept, the empty rows after the
  // last text left out, then one empty line.
  EXPECT_EQ(out.text(),
            "\n  Price \xC2\xA3"
            "5\n\n" +
                std::string(79, ' ') + "\xE2\x98\xBA\nName:\n\n");
}

// Black on black shows nothing on the terminal, so nothing here either: an
// empty slot's line is no line at all.
TEST(PlainDisplay, GlyphsInBlackAreBlanks) {
  Screen screen;
  auto put = [&](int row, int col, const std::string& text, unsigned char colour) {
    for (char ch : text)
      screen.cells[row - 1][col++ - 1] = Cell{static_cast<unsigned char>(ch), colour};
  };
  put(1, 1, "ab", 7);
  put(1, 3, "cd", 0);     // black: a trailing blank, cut
  put(2, 1, " 5 . ", 0);  // a whole row in black: an empty row
  put(3, 1, "x", 16);     // blinking black, in the middle of a row
  put(3, 2, "y", 15);
  put(3, 3, "z", 23);    // blinking light grey shows
  put(4, 1, "  0p", 0);  // rows in black after the last text are left out
  EXPECT_EQ(PlainScreenText(screen), "ab\n\n yz\n\n");
}

TEST(PlainDisplay, ABlankScreenIsOneEmptyLine) {
  Screen screen;
  EXPECT_EQ(PlainScreenText(screen), "\n");
}

}  // namespace

TEST(PlainDisplay, NoticesGoToStandardErrorAlone) {
  StringSink out;
  StringSink err;
  PlainDisplay display(out, &err);
  TestGame t;
  t.con().displays = {&display};
  ShowNotice(t.con(), "Could not save TICKR4.SAV: No space left on device");
  EXPECT_EQ(err.text(), "tickerhouse: Could not save TICKR4.SAV: No space left on device\n");
  EXPECT_EQ(out.text(), "");
  // Without a stream for them, notices go nowhere: the screen text stays whole.
  PlainDisplay quiet(out);
  quiet.Notice("lost");
  EXPECT_EQ(out.text(), "");
}

// A frame, and a notice, each go out in one write: a reader never sees half
// a screen.
TEST(PlainDisplay, EachFrameAndNoticeIsOneWrite) {
  WriteRecorder outBuffer;
  WriteRecorder errBuffer;
  PlainDisplay display(outBuffer, &errBuffer);
  TestGame t;
  t.con().displays = {&display};
  t.Lines({"Bob", "2"});
  for (int row = 1; row <= kScreenRows; ++row) {
    Locate(t.con(), row, 1);
    PrintText(t.con(), "row " + std::to_string(row));
  }
  Locate(t.con(), 5, 10);
  InputText(t.con(), "Name:", false);
  InputText(t.con(), "Again:", false);
  ShowNotice(t.con(), "Could not save TICKR4.SAV");
  ASSERT_EQ(outBuffer.writes.size(), 2u);
  EXPECT_EQ(outBuffer.writes[0].substr(0, 6), "row 1\n");
  EXPECT_EQ(outBuffer.writes[0].back(), '\n');
  EXPECT_NE(outBuffer.writes[1].find("Again:"), std::string::npos);
  EXPECT_EQ(errBuffer.writes, std::vector<std::string>{"tickerhouse: Could not save TICKR4.SAV\n"});
}

}  // namespace tickerhouse
