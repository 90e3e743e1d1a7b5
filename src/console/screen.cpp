#include "console/screen.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "base/number_text.h"
#include "console/console.h"

namespace tickerhouse {

namespace {

Cell& CellAt(Screen& s, int row, int col) {
  return s.cells[row - 1][col - 1];
}

// Moves rows 2 to 24 up one and blanks row 24; row 25 stays as it is.
void ScrollFlowRows(Screen& s) {
  for (int r = 1; r < kFlowRows; ++r) {
    for (int c = 1; c <= kScreenCols; ++c) CellAt(s, r, c) = CellAt(s, r + 1, c);
  }
  const Cell blank{' ', static_cast<unsigned char>(s.colour)};
  for (int c = 1; c <= kScreenCols; ++c) CellAt(s, kFlowRows, c) = blank;
  s.row = kFlowRows;
  ++s.scrolls;
}

// Moves the cursor to column 1 of the next row; below row 24 the flowing
// rows move up instead.
void NextRow(Screen& s) {
  s.col = 1;
  if (s.row < kFlowRows) {
    ++s.row;
    return;
  }
  ScrollFlowRows(s);
}

}  // namespace

void PresentScreen(Console& con) {
  for (Display* d : con.displays) d->Present(con.screen);
}

void ShowNotice(Console& con, std::string_view text) {
  for (Display* d : con.displays) d->Notice(text);
}

void ClearScreen(Console& con) {
  Screen& s = con.screen;
  // Every row becomes a row of blanks in the current colour.
  Cell blanks[kScreenCols];
  for (Cell& cell : blanks) cell = Cell{' ', static_cast<unsigned char>(s.colour)};
  for (auto& row : s.cells) std::copy(std::begin(blanks), std::end(blanks), row);
  s.row = 1;
  s.col = 1;
}

void SetColour(Console& con, int colour) {
  con.screen.colour = colour & 31;
}

void Locate(Console& con, int row, int col) {
  // The game only locates inside the screen; clamping keeps a slip harmless.
  con.screen.row = row < 1 ? 1 : row > kScreenRows ? kScreenRows : row;
  con.screen.col = col < 1 ? 1 : col > kScreenCols ? kScreenCols : col;
}

// Character by character, each in the current colour; past column 80 the
// cursor goes on at the next row.
void WriteRaw(Console& con, std::string_view text) {
  Screen& s = con.screen;
  const auto colour = static_cast<unsigned char>(s.colour);
  for (char ch : text) {
    CellAt(s, s.row, s.col) = Cell{static_cast<unsigned char>(ch), colour};
    if (s.col == kScreenCols) {
      NextRow(s);
    } else {
      ++s.col;
    }
  }
}

void PrintText(Console& con, std::string_view text) {
  const int length = static_cast<int>(text.size());
  if (length <= kScreenCols && con.screen.col + length - 1 > kScreenCols) NextRow(con.screen);
  WriteRaw(con, text);
}

void PrintNumber(Console& con, float value) {
  PrintText(con, NumberText(value) + " ");
}

void PrintFormatted(Console& con, std::string_view format, float value) {
  PrintText(con, FormattedText(format, value));
}

// Blanks take no fit test: they are spacing, not an item.
void PrintSpaces(Console& con, int n) {
  const int count = ((n % kScreenCols) + kScreenCols) % kScreenCols;
  WriteRaw(con, std::string(count, ' '));
}

void EndLine(Console& con) {
  NextRow(con.screen);
}

}  // namespace tickerhouse
