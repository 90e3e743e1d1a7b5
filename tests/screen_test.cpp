/*
 * Checks where printed text lands in the 25 by 80 cells, in which colour, and where it leaves the
 * cursor. Two rules run through the cases: a text of at most 80 characters that would pass the
 * right edge starts on the next row instead, and moving down from row 24 scrolls rows 1 to 24
 * while row 25 stays. Rows and columns count from 1, but the cells array and string positions
 * count from 0, hence the many offsets by one.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "console/console.h"
#include "console/input.h"
#include "core/screen_routines.h"
#include "support/test_game.h"

namespace tickerhouse {

namespace {

struct ScreenFixture : ::testing::Test {
  TestGame t;
  // Members are initialised in the order of declaration: con refers into t, and s into con, so
  // this order must stay.
  Console& con = t.con();
  const Screen& s = con.screen;
  void ExpectCursor(int row, int col) {
    EXPECT_EQ(s.row, row);
    EXPECT_EQ(s.col, col);
  }
};

TEST_F(ScreenFixture, ShortTextThatWouldNotFitStartsOnTheNextRow) {
  // Column 75 leaves six cells for ten characters.
  Locate(con, 3, 75);
  PrintText(con, "0123456789");
  EXPECT_EQ(RowText(s, 3), std::string(80, ' '));
  EXPECT_EQ(RowText(s, 4).substr(0, 11), "0123456789 ");
  ExpectCursor(4, 11);
}

TEST_F(ScreenFixture, TextThatJustFitsStaysAndWraps) {
  Locate(con, 3, 71);
  PrintText(con, "0123456789");  // ends in column 80
  EXPECT_EQ(RowText(s, 3).substr(70), "0123456789");
  // Filling column 80 moves the cursor down at once, not when the next character comes.
  ExpectCursor(4, 1);
}

TEST_F(ScreenFixture, LongTextStartsWhereTheCursorStands) {
  Locate(con, 3, 75);
  // Longer than a row, so starting on a new one would not make it fit. It is split into 6 + 80 +
  // 64 characters, which leaves the cursor in column 65.
  const std::string text(150, 'x');
  PrintText(con, text);
  EXPECT_EQ(RowText(s, 3), std::string(74, ' ') + std::string(6, 'x'));
  EXPECT_EQ(RowText(s, 4), std::string(80, 'x'));
  EXPECT_EQ(RowText(s, 5), std::string(64, 'x') + std::string(16, ' '));
  ExpectCursor(5, 65);
}

TEST_F(ScreenFixture, EightyCharactersFitOnlyFromColumnOne) {
  // Only 79 cells remain from column 2. The text moves down whole, fills row 4 and so pushes the
  // cursor on to row 5.
  Locate(con, 3, 2);
  PrintText(con, std::string(80, 'y'));
  EXPECT_EQ(RowText(s, 4), std::string(80, 'y'));
  ExpectCursor(5, 1);
}

TEST_F(ScreenFixture, NumbersTakeTheFitTestWithTheirTrailingBlank) {
  Locate(con, 2, 77);
  PrintNumber(con, 123);  // " 123 " is five characters: does not fit
  EXPECT_EQ(RowText(s, 3).substr(0, 5), " 123 ");
  Locate(con, 5, 76);
  PrintNumber(con, 123);  // fits exactly
  EXPECT_EQ(RowText(s, 5).substr(75), " 123 ");
  ExpectCursor(6, 1);
  Locate(con, 7, 77);
  // The field is six characters wide with its leading blanks, and column 77 leaves four cells, so
  // all of it moves to row 8.
  PrintFormatted(con, "###.##", 5);
  EXPECT_EQ(RowText(s, 8).substr(0, 6), "  5.00");
  EXPECT_EQ(CellColour(s, 8, 3), 7);
}

TEST_F(ScreenFixture, EndLineOnRow24ScrollsRowsOneTo24Only) {
  for (int row = 1; row <= 25; ++row) {
    Locate(con, row, 1);
    PrintText(con, "row " + std::to_string(row));
  }
  Locate(con, 24, 10);
  // Set only after the rows were written: row 1 must still show 7 after the scroll, because cells
  // move up with their own colours.
  SetColour(con, 12);
  EndLine(con);
  EXPECT_EQ(RowText(s, 1).substr(0, 5), "row 2");
  EXPECT_EQ(RowText(s, 23).substr(0, 6), "row 24");
  EXPECT_EQ(RowText(s, 24), std::string(80, ' '));
  EXPECT_EQ(RowText(s, 25).substr(0, 6), "row 25");
  ExpectCursor(24, 1);
  EXPECT_EQ(CellColour(s, 1, 1), 7);
}

TEST_F(ScreenFixture, WrappingOffRow24Scrolls) {
  Locate(con, 25, 1);
  PrintText(con, "status");
  // The first wrap lifts "zzz" to row 23. The other 80 characters then fill row 24 and wrap again,
  // which lifts "zzz" to row 22 and the full row to 23: two scrolls.
  Locate(con, 24, 78);
  PrintText(con, std::string(83, 'z'));  // 3 on row 24, then 80 on a new row 24
  EXPECT_EQ(RowText(s, 22), std::string(77, ' ') + "zzz");
  EXPECT_EQ(RowText(s, 23), std::string(80, 'z'));
  EXPECT_EQ(RowText(s, 24), std::string(80, ' '));
  EXPECT_EQ(RowText(s, 25).substr(0, 6), "status");
  ExpectCursor(24, 1);
  EXPECT_EQ(s.scrolls, 2);
}

TEST_F(ScreenFixture, TextTakesTheCurrentColour) {
  SetColour(con, 26);
  PrintText(con, "ab");
  // A cell keeps the colour it was written in; a later SetColour affects only what is printed
  // after it.
  SetColour(con, 9);
  PrintText(con, "c");
  EXPECT_EQ(CellColour(s, 1, 1), 26);
  EXPECT_EQ(CellColour(s, 1, 2), 26);
  EXPECT_EQ(CellColour(s, 1, 3), 9);
  EXPECT_EQ(s.colour, 9);
}

TEST_F(ScreenFixture, ClearScreenBlanksAndHomesButKeepsTheColour) {
  SetColour(con, 12);
  Locate(con, 10, 10);
  PrintText(con, "text");
  Locate(con, 25, 1);
  PrintText(con, "bottom");
  ClearScreen(con);
  EXPECT_EQ(ScreenText(s), std::string(24, '\n'));
  for (int r = 1; r <= kScreenRows; ++r) {
    // ASSERT stops at the first wrong cell, where EXPECT could report 2000 of them.
    for (int c = 1; c <= kScreenCols; ++c) ASSERT_EQ(CellColour(s, r, c), 12) << r << "," << c;
  }
  ExpectCursor(1, 1);
  EXPECT_EQ(s.colour, 12);
}

// Every way of writing a cell, cleared again in the same colour or another.
TEST(ClearScreen, BlanksWhateverWasWrittenSinceTheLastClear) {
  struct Writer {
    const char* name;
    // The lambdas below capture nothing, which is what lets them convert to a plain function
    // pointer.
    void (*write)(TestGame&);
  };
  const Writer writers[] = {
      {"nothing", [](TestGame&) {}},
      {"a line", [](TestGame& t) { PrintText(t.con(), "Price collapse on Cage Oil Company"); }},
      {"row 25",
       [](TestGame& t) {
         // Ten characters from column 70 end in column 79, so the cursor does not have to leave
         // the bottom row.
         Locate(t.con(), 25, 70);
         WriteRaw(t.con(), "bottom row");
       }},
      {"a long text that wraps",
       [](TestGame& t) {
         Locate(t.con(), 7, 75);
         PrintText(t.con(), std::string(200, 'w'));
       }},
      {"scrolling",
       [](TestGame& t) {
         Locate(t.con(), 20, 1);
         // The first four line ends go from row 20 to row 24; the other 26 scroll.
         for (int i = 0; i < 30; ++i) {
           PrintText(t.con(), "line");
           EndLine(t.con());
         }
       }},
      {"blanks", [](TestGame& t) { PrintSpaces(t.con(), 12); }},
      {"a stripe", [](TestGame& t) { ColourStripe(t.con(), 9, 14); }},
      {"an answer typed and taken back",
       [](TestGame& t) {
         Locate(t.con(), 12, 1);
         for (char ch : std::string("abc"))
           t.keyboard.AddKey(Key{KeyKind::kChar, static_cast<unsigned char>(ch)});
         t.keyboard.AddKey(Key{KeyKind::kBackspace, 0});
         t.keyboard.AddKey(Key{KeyKind::kEnter, 0});
         InputText(t.con(), "Sell how many", true);
       }},
  };
  for (const Writer& w : writers) {
    // 3 is the colour of the clear before the writing, 12 that of the writing itself. A clear that
    // left out cells it took for unchanged would have to be right in both cases.
    for (int colourAfter : {3, 12}) {
      TestGame t(true);
      SetColour(t.con(), 3);
      ClearScreen(t.con());
      SetColour(t.con(), 12);
      w.write(t);
      SetColour(t.con(), colourAfter);
      ClearScreen(t.con());
      const Screen& s = t.con().screen;
      for (int r = 1; r <= kScreenRows; ++r) {
        for (int c = 1; c <= kScreenCols; ++c) {
          ASSERT_EQ(s.cells[r - 1][c - 1].ch, ' ') << w.name << ", row " << r << " column " << c;
          ASSERT_EQ(CellColour(s, r, c), colourAfter) << w.name << ", row " << r << " column " << c;
        }
      }
    }
  }
}

// Texts of every length, from either end of a row: each character in its
// own cell, in the text's colour, and no other cell touched.
TEST_F(ScreenFixture, EveryLengthOfTextGoesIntoItsOwnCellsOnly) {
  std::string text;  // 79 different characters
  for (int i = 0; i < 79; ++i) text += static_cast<char>('!' + i);
  for (std::size_t length = 1; length <= 79; ++length) {
    // The second start makes the text end in column 79. Reaching column 80 would wrap the cursor
    // and break the check of its column; at length 79 both starts are column 1.
    for (const int col : {1, 80 - static_cast<int>(length)}) {
      // The text runs from '!' to 'o' and so contains the filler '.' too; there the colours, 13
      // against 2, tell a written cell from an untouched one.
      for (Cell& cell : con.screen.cells[2]) cell = Cell{'.', 2};
      SetColour(con, 13);
      Locate(con, 3, col);
      WriteRaw(con, std::string_view(text).substr(0, length));
      ExpectCursor(3, col + static_cast<int>(length));
      for (int c = 1; c <= kScreenCols; ++c) {
        const Cell& cell = s.cells[2][c - 1];
        const bool inside = c >= col && c < col + static_cast<int>(length);
        const char want = inside ? text[static_cast<std::size_t>(c - col)] : '.';
        ASSERT_EQ(cell.ch, static_cast<unsigned char>(want))
            << length << " at " << col << ", column " << c;
        ASSERT_EQ(cell.colour, inside ? 13 : 2) << length << " at " << col << ", column " << c;
      }
    }
  }
}

TEST_F(ScreenFixture, ShorterTextLeavesTheRestOfALongerOne) {
  PrintText(con, "Hello world");
  Locate(con, 1, 1);
  PrintText(con, "Bye");
  EXPECT_EQ(RowText(s, 1).substr(0, 11), "Byelo world");
}

TEST_F(ScreenFixture, PrintSpacesWritesNModulo80Blanks) {
  // 92 leaves 12 blanks and the cursor in column 13, the same as 12 does; 80 leaves none, so the
  // row of '#' stays whole.
  const struct { int n, col; } cases[] = {{12, 13}, {0, 1}, {80, 1}, {92, 13}};
  for (const auto& c : cases) {
    Locate(con, 5, 1);
    PrintText(con, std::string(80, '#'));
    Locate(con, 5, 1);
    PrintSpaces(con, c.n);
    ExpectCursor(5, c.col);
    EXPECT_EQ(RowText(s, 5), std::string(c.col - 1, ' ') + std::string(81 - c.col, '#'));
  }
}

TEST_F(ScreenFixture, PoundFillsOneCell) {
  PrintFormatted(con, "\x9C#.##", 1.5f);
  // The literal is split because a hex escape takes in all the hex digits that follow: \x9C1 would
  // be read as one number.
  EXPECT_EQ(RowText(s, 1).substr(0, 6),
            "\x9C"
            "1.50 ");
  ExpectCursor(1, 6);
}

}  // namespace

}  // namespace tickerhouse
