#include "console/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "support/test_game.h"

namespace tickerhouse {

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

// Pages whose first cell names the page: "H" and "I" the help's two, "C"
// the chart's one.
struct LetterPages : PageSource {
  bool WritePage(KeyKind key, int number, Screen& page) override {
    if (number > (key == KeyKind::kHelp ? 2 : 1)) return false;
    page.cells[0][0].ch = key == KeyKind::kHelp ? static_cast<unsigned char>('G' + number) : 'C';
    return true;
  }
};

// What a display is told, pages included.
struct PageWatcher : Display {
  std::string seen;
  void BeforeAnswer(const Screen&) override { seen += "B"; }
  void Present(const Screen& s) override { seen += s.cells[0][0].ch == 'H' ? "!" : "p"; }
  void AfterAnswer(const Screen&, std::string_view) override { seen += "A"; }
  void ShowPage(const Screen& page) override {
    seen.push_back(static_cast<char>(page.cells[0][0].ch));
  }
};

TEST_F(InputFixture, PagesOverAHalfTypedAnswerChangeNothing) {
  // Keys: "h" help, "c" chart, "<" Backspace, "^" Esc, "|" Enter, "}" PgDn,
  // "{" PgUp; others typed.
  struct Case {
    const char* keys;
    const char* shown;  // pages shown and screens presented, in order
  };
  const Case cases[] = {
      {"12h^3|", "BppHp"},       // Esc closes
      {"12h|3|", "BppHp"},       // so does Enter
      {"12hh3|", "BppHp"},       // and the page's own key
      {"12hxy<c^3|", "BppHCp"},  // typing does nothing on a page; F2 turns to the chart
      {"12cc3|", "BppCp"},       // F2 closes the chart
      {"12chc^3|", "BppCHCp"},   // from the chart to help and back
      {"12h ^3|", "BppHIp"},     // Space turns to the help's second page
      {"12h}}x^3|", "BppHIp"},   // so does PgDn; there is no third
      {"12h {<^3|", "BppHIHp"},  // PgUp turns back; Backspace on the first does nothing
      {"12h <h3|", "BppHIHp"},   // Backspace turns back too; F1 closes from any page
      {"12h c^3|", "BppHICp"},   // F2 from the second page: the chart
      {"12ch ^3|", "BppCHIp"},   // F1 from the chart: the help's first page
      {"12c }<^3|", "BppCp"},    // the chart has one page
      {"12}{3|", "Bpp"},         // PgDn and PgUp outside a page do nothing
  };
  for (const Case& c : cases) {
    TestGame game;
    Console& cn = game.con();
    LetterPages pages;
    PageWatcher watcher;
    cn.pages = &pages;
    cn.displays = {&watcher};
    Locate(cn, 7, 1);
    for (const char* k = c.keys; *k != '\0'; ++k) {
      switch (*k) {
        case 'h':
          game.keyboard.AddKey(Key{KeyKind::kHelp, 0});
          break;
        case 'c':
          game.keyboard.AddKey(Key{KeyKind::kChart, 0});
          break;
        case '<':
          game.keyboard.AddKey(Key{KeyKind::kBackspace, 0});
          break;
        case '^':
          game.keyboard.AddKey(Key{KeyKind::kEscape, 0});
          break;
        case '|':
          game.keyboard.AddKey(Key{KeyKind::kEnter, 0});
          break;
        case '}':
          game.keyboard.AddKey(Key{KeyKind::kPageDown, 0});
          break;
        case '{':
          game.keyboard.AddKey(Key{KeyKind::kPageUp, 0});
          break;
        default:
          game.keyboard.AddKey(Key{KeyKind::kChar, static_cast<unsigned char>(*k)});
      }
    }
    EXPECT_EQ(ReadAnswerLine(cn, "Q", true), "123") << c.keys;
    EXPECT_EQ(RowText(cn.screen, 7).substr(0, 7), "Q? 123 ") << c.keys;
    EXPECT_EQ(RowText(cn.screen, 1).substr(0, 1), " ") << c.keys;
    // One prompt, the echo of each typed key, the page(s), the game's
    // screen once the page is closed, then the answer.
    EXPECT_EQ(watcher.seen, std::string(c.shown) + "pA") << c.keys;
    EXPECT_TRUE(game.keyboard.Empty()) << c.keys;
  }
}

TEST_F(InputFixture, PageKeysWithoutPagesAreIgnored) {
  Type("4");
  Press(KeyKind::kHelp);
  Press(KeyKind::kChart);
  Type("2");
  Press(KeyKind::kEnter);
  EXPECT_EQ(ReadAnswerLine(con, "Q", false), "42");
}

TEST_F(InputFixture, EndOfInputOnAPageThrows) {
  LetterPages pages;
  con.pages = &pages;
  Type("7");
  Press(KeyKind::kHelp);
  EXPECT_THROW(ReadAnswerLine(con, "Q", false), InputEnded);
}

TEST_F(InputFixture, EndOfInputThrows) {
  Type("half a line");
  EXPECT_THROW(InputText(con, "Q", false), InputEnded);
}

}  // namespace

}  // namespace tickerhouse
