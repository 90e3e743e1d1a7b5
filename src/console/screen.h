// The 80x25 colour text screen the game writes on, and the operations that
// write it. Rows and columns count from 1. Flowing text (wrapping past column
// 80, ending a line) uses rows 1 to 24 only: row 25 is reached by Locate.
#pragma once

#include <string_view>

#include "base/palette.h"

namespace tickerhouse {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCols = 80;
inline constexpr int kFlowRows = 24;

struct Cell {
  unsigned char ch = ' ';             // code page 437
  unsigned char colour = kLightGrey;  // 0..15, 16..31 blinking
};

// A code that shows as a blank whatever its colour.
constexpr bool IsBlankCode(unsigned char ch) {
  return ch == 0 || ch == ' ';
}
// The one test of a cell that shows nothing: a blank, or a glyph in black on
// the black background (colour 0, or 16 blinking). The terminal and plain
// output show such a cell as a blank; the screen log keeps its glyph.
constexpr bool ShowsBlank(const Cell& cell) {
  return IsBlankCode(cell.ch) || (cell.colour & 15) == 0;
}

struct Screen {
  Cell cells[kScreenRows][kScreenCols];  // [row - 1][col - 1]
  int row = 1;
  int col = 1;
  int colour = kLightGrey;
  long scrolls = 0;  // how often rows 1..24 have moved up, for the line editor
};

struct Console;

void ClearScreen(Console& con);
void SetColour(Console& con, int colour);
void Locate(Console& con, int row, int col);
// Writes at the cursor. A text of up to 80 characters that would not fit on
// the rest of the row starts on the next row; a longer one flows from here.
void PrintText(Console& con, std::string_view text);
void PrintNumber(Console& con, float value);
void PrintFormatted(Console& con, std::string_view format, float value);
void PrintSpaces(Console& con, int n);
void EndLine(Console& con);

// Writes the characters at the cursor with no fit test (prompts and echo).
void WriteRaw(Console& con, std::string_view text);

}  // namespace tickerhouse
