#include "console/screen.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/number_text.h"
#include "console/console.h"

namespace tickerhouse {

namespace {

Cell& CellAt(Screen& s, int row, int col) {
  return s.cells[row - 1][col - 1];
}

// Moves rows 2 to 24 up one and blanks row 24; row 25 stays as it is. Kept
// apart from NextRow, which is mostly a step down a row.
[[gnu::noinline]] void ScrollFlowRows(Screen& s) {
  for (int r = 1; r < kFlowRows; ++r) {
    for (int c = 1; c <= kScreenCols; ++c) CellAt(s, r, c) = CellAt(s, r + 1, c);
  }
  for (int c = 1; c <= kScreenCols; ++c)
    CellAt(s, kFlowRows, c) = Cell{' ', static_cast<unsigned char>(s.colour)};
  s.writtenRows |= (1u << kFlowRows) - 1;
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

// A text that reaches column 80: character by character, moving to the next
// row (and scrolling) past it. Kept apart from WriteRaw so that the common
// case of a text that fits saves and restores no registers for it.
[[gnu::noinline]] void WriteWrapping(Screen& s, std::string_view text) {
  for (char ch : text) {
    CellAt(s, s.row, s.col) =
        Cell{static_cast<unsigned char>(ch), static_cast<unsigned char>(s.colour)};
    if (s.col == kScreenCols) {
      NextRow(s);
      MarkRow(s, s.row);
    } else {
      ++s.col;
    }
  }
}

// Puts the characters of a text into the cells from `cells` on, all in one
// colour. With SSE2 a text of 16 or more goes 16 at a time, the last 16
// ending at its end; a shorter one by the same rule 8 or 4 at a time, and
// below 4 one by one. A cell written twice gets the same character twice.
[[gnu::always_inline]] inline void PutCells(Cell* cells, std::string_view text,
                                            unsigned char colour) {
  const std::size_t n = text.size();
  const char* chars = text.data();
#if defined(__SSE2__)
  static_assert(sizeof(Cell) == 2 && offsetof(Cell, ch) == 0);
  const __m128i colours = _mm_set1_epi8(static_cast<char>(colour));
  if (n >= 16) {
    auto put16 = [&](std::size_t at) {
      const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + at));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + at), _mm_unpacklo_epi8(in, colours));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + at + 8), _mm_unpackhi_epi8(in, colours));
    };
    for (std::size_t at = 0; at + 16 <= n; at += 16) put16(at);
    if (n % 16 != 0) put16(n - 16);
    return;
  }
  if (n >= 8) {
    auto put8 = [&](std::size_t at) {
      const __m128i in = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(chars + at));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + at), _mm_unpacklo_epi8(in, colours));
    };
    put8(0);
    put8(n - 8);
    return;
  }
  if (n >= 4) {
    auto put4 = [&](std::size_t at) {
      std::int32_t four;
      std::memcpy(&four, chars + at, sizeof four);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(cells + at),
                       _mm_unpacklo_epi8(_mm_cvtsi32_si128(four), colours));
    };
    put4(0);
    put4(n - 4);
    return;
  }
#endif
  for (std::size_t i = 0; i < n; ++i) cells[i] = Cell{static_cast<unsigned char>(chars[i]), colour};
}

}  // namespace

void PresentScreen(Console& con) {
  for (Display* d : con.displays) d->Present(con.screen);
}

void ShowNotice(Console& con, std::string_view text) {
  for (Display* d : con.displays) d->Notice(text);
}

void ClearScreen(Console& con) {
  // Only the rows written since the last clear in the same colour need it:
  // the News screen, cleared every day, writes three or four of its 25.
  Screen& s = con.screen;
  // A row is filled with four blanks at a time, held in a register: a row
  // of blanks built on the stack and copied is read back in wider pieces
  // than it was stored in, which stalls the copy.
  // The four are one blank's two bytes repeated, made by a multiplication.
  const Cell blank{' ', static_cast<unsigned char>(s.colour)};
  std::uint16_t one;
  static_assert(sizeof blank == sizeof one && kScreenCols % 4 == 0);
  std::memcpy(&one, &blank, sizeof one);
  const std::uint64_t blanks = one * 0x0001000100010001ull;
  const std::uint32_t rows = s.colour == s.blankColour ? s.writtenRows : ~0u;
  for (std::uint32_t left = rows & ((1u << kScreenRows) - 1); left != 0; left &= left - 1) {
    Cell* row = s.cells[std::countr_zero(left)];
    for (int col = 0; col < kScreenCols; col += 4) {
      std::memcpy(static_cast<void*>(row + col), &blanks, sizeof blanks);
    }
  }
  s.writtenRows = 0;
  s.blankColour = s.colour;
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

void WriteRaw(Console& con, std::string_view text) {
  Screen& s = con.screen;
  // What fits on the rest of the row goes in at once.
  if (text.empty()) return;
  MarkRow(s, s.row);
  if (static_cast<int>(text.size()) >= kScreenCols - s.col + 1) {
    WriteWrapping(s, text);
    return;
  }
  PutCells(&CellAt(s, s.row, s.col), text, static_cast<unsigned char>(s.colour));
  s.col += static_cast<int>(text.size());
}

void PrintText(Console& con, std::string_view text) {
  const int length = static_cast<int>(text.size());
  if (length <= kScreenCols && con.screen.col + length - 1 > kScreenCols) NextRow(con.screen);
  WriteRaw(con, text);
}

void PrintParts(Console& con, std::span<const std::string_view> parts) {
  std::size_t length = 0;
  for (std::string_view part : parts) length += part.size();
  if (length <= kScreenCols && con.screen.col + static_cast<int>(length) - 1 > kScreenCols) {
    NextRow(con.screen);
  }
  // Parts that end before column 80 go in one after another on this row, as
  // WriteRaw puts each; otherwise WriteRaw takes them one by one.
  Screen& s = con.screen;
  if (length == 0 || static_cast<int>(length) >= kScreenCols - s.col + 1) {
    for (std::string_view part : parts) WriteRaw(con, part);
    return;
  }
  MarkRow(s, s.row);
  Cell* cell = &CellAt(s, s.row, s.col);
  const auto colour = static_cast<unsigned char>(s.colour);
  for (std::string_view part : parts) {
    PutCells(cell, part, colour);
    cell += part.size();
  }
  s.col += static_cast<int>(length);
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
