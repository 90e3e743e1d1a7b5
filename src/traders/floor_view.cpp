/*
 * Turns the cells of a drawn screen back into text and reads the trading floor's figures out of it
 * by fixed rows and columns. The readers all start from VisibleRow, so a glyph that shows as a
 * blank never reaches the parsing. ReadFloor takes the heading, the slot rows, the holdings and
 * the money line in that order, and gives up when the heading, the first holdings row or the money
 * line cannot be read. Nothing is kept between calls.
 */
#include "traders/floor_view.h"

#include <cmath>
#include <string_view>

#include "base/cp437.h"
#include "base/number_text.h"

namespace tickerhouse {

namespace {

constexpr std::string_view kHeading = "Trading floor:";
constexpr std::string_view kDividendToday = "Dividend day today!!";
constexpr int kMoneyRow = 19;
// Six seats fill rows 13 to 18, right up to the money line.
constexpr int kFirstHoldingsRow = 13;
constexpr int kPriceColumn = 38;
constexpr int kDividendColumn = 45;
constexpr int kNameEnd = 26;  // names end before the first holdings cell

std::string_view RightTrimmed(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The text from 1-based column `col` on, or "" past the end.
std::string_view From(std::string_view text, int col) {
  const std::size_t at = static_cast<std::size_t>(col - 1);
  return at < text.size() ? text.substr(at) : std::string_view();
}

// A field written in a formatted width, which shows "%" before a value too
// wide for it.
float FieldNumber(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (!text.empty() && text.front() == '%') text.remove_prefix(1);
  return TextNumber(text);
}

bool IsDigit(char ch) {
  return ch >= '0' && ch <= '9';
}

// One cell of the holdings grid: a number in its number form (a blank, the
// digits) or the " X" of an empty slot.
bool ReadHolding(std::string_view row, int slot, bool* listed, float* held) {
  // Cells are five columns wide: slot 1 starts at column 27, just past the names, and slot 8 at
  // column 62. The row comes trimmed, so the last cell may be as short as " X".
  const std::string_view cell = From(row, 5 * slot + 22).substr(0, 5);
  if (cell.size() < 2 || cell[0] != ' ') return false;
  if (cell[1] == 'X') {
    *listed = false;
    *held = 0;
    return true;
  }
  if (!IsDigit(cell[1]) && cell[1] != '.') return false;
  *listed = true;
  *held = TextNumber(cell);
  return true;
}

// Splits the row at the marker: the trader's name stands before it and the pounds after it, so
// 12.34 becomes a cash of 1234. Without the marker `floor` is left untouched.
bool ReadMoneyLine(std::string_view row, FloorView* floor) {
  const std::string marker = std::string(" you have ") + kPound;
  const std::size_t at = row.find(marker);
  if (at == std::string_view::npos) return false;
  floor->trader = std::string(RightTrimmed(row.substr(0, at)));
  // Shown in pounds with two decimals: whole pence, exactly.
  floor->cash =
      static_cast<float>(std::nearbyint(double(FieldNumber(row.substr(at + marker.size()))) * 100));
  return true;
}

}  // namespace

std::string VisibleRow(const Screen& screen, int row) {
  std::string text(kScreenCols, ' ');
  for (int c = 0; c < kScreenCols; ++c) {
    const Cell& cell = screen.cells[row - 1][c];
    if (!ShowsBlank(cell)) text[static_cast<std::size_t>(c)] = static_cast<char>(cell.ch);
  }
  text.resize(RightTrimmed(text).size());
  return text;
}

std::string PromptAtCursor(const Screen& screen) {
  std::string row = VisibleRow(screen, screen.row);
  // Cuts off what stands at or after the cursor, and also puts back the blanks VisibleRow trimmed,
  // so the result is exactly col - 1 characters long.
  row.resize(static_cast<std::size_t>(screen.col - 1), ' ');
  return row;
}

int FloorDay(const Screen& screen) {
  const std::string heading = VisibleRow(screen, 1);
  if (heading.rfind(kHeading, 0) != 0) return 0;
  const std::size_t day = heading.find("Day ");
  // The capital matters: the "day" of "Dividend day today!!" must not match.
  if (day == std::string::npos) return 0;
  return static_cast<int>(TextNumber(std::string_view(heading).substr(day + 4)));
}

bool OpensTurn(const Screen& screen) {
  if (screen.row != kMoneyRow + 1) return false;
  // An answer already typed before the cursor makes the texts differ, so only an unanswered
  // question counts.
  if (RightTrimmed(PromptAtCursor(screen)) != "Trade in which shares (1-8) or 0 to pass:") {
    return false;
  }
  FloorView money;
  return ReadMoneyLine(VisibleRow(screen, kMoneyRow), &money);
}

bool ReadFloor(const Screen& screen, FloorView* floor) {
  *floor = FloorView{};
  const std::string heading = VisibleRow(screen, 1);
  floor->day = FloorDay(screen);
  if (floor->day <= 0) return false;
  // A day above 0 means FloorDay found kHeading at the start, so this substr cannot run past the
  // end.
  floor->daysToDividend =
      heading.find(kDividendToday) != std::string::npos
          ? 0
          : static_cast<int>(TextNumber(std::string_view(heading).substr(kHeading.size())));

  for (int c = 1; c <= kFloorSlots; ++c) {
    const std::string row = VisibleRow(screen, 2 + c);
    SlotView& slot = floor->slots[c];
    // An empty slot's line is black on black: it shows nothing.
    slot.listed = row.rfind(" " + std::to_string(c) + " . ", 0) == 0;
    if (!slot.listed) continue;
    // Columns 6 to 36: the name stops one short of the column before the price.
    slot.name = std::string(RightTrimmed(From(row, 6).substr(0, kPriceColumn - 7)));
    slot.price = FieldNumber(From(row, kPriceColumn));
    slot.dividend = FieldNumber(From(row, kDividendColumn));
  }

  for (int p = 1; p <= kFloorSeats; ++p) {
    const std::string row = VisibleRow(screen, kFirstHoldingsRow + p - 1);
    bool whole = true;
    for (int c = 1; c <= kFloorSlots && whole; ++c) {
      bool listed = false;
      whole = ReadHolding(row, c, &listed, &floor->holdings[p][c]);
    }
    // The first unreadable row ends the table. Its earlier cells may already be in `holdings`, so
    // only seats up to `players` hold good values.
    if (!whole) break;
    floor->names[p] = std::string(RightTrimmed(std::string_view(row).substr(0, kNameEnd)));
    floor->players = p;
  }
  if (floor->players == 0) return false;
  return ReadMoneyLine(VisibleRow(screen, kMoneyRow), floor);
}

float AffordableShares(const Screen& screen) {
  constexpr std::string_view kAfford = "You can afford ";
  float shares = -1;
  for (int r = 1; r <= kFlowRows; ++r) {
    const std::string row = VisibleRow(screen, r);
    // No break here: of several such lines the lowest on the screen wins.
    if (row.rfind(kAfford, 0) == 0)
      shares = TextNumber(std::string_view(row).substr(kAfford.size()));
  }
  return shares;
}

}  // namespace tickerhouse
