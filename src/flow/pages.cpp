#include "flow/pages.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/palette.h"
#include "console/console.h"
#include "console/screen.h"
#include "core/game_state.h"

namespace tickerhouse {

namespace {

struct PageLine {
  int colour;
  const char* text;  // code page 437
};

constexpr int kPageTitleColour = kYellow;
constexpr int kKeysColour = kLightCyan;

// One page row each, rows 1 to 24; none is wider than the screen.
constexpr PageLine kHelpLines[] = {
    {kPageTitleColour, "How to play Tickerhouse"},
    {kTextColour, ""},
    {kTextColour, "Trading floor: each slot's line shows its number, name, share price, the"},
    {kTextColour, "dividend it pays per share and, on dividend days, its yield. The row of"},
    {kTextColour, "numbers under each player's name holds their shares of slots 1 to 8, slot by"},
    {kTextColour, "slot; X marks an empty slot. FTSE is the market index: 5000 at the start."},
    {kTextColour, "Your turn: name a slot (1-8, or 0 to pass), then buy as many shares as you can"},
    {kTextColour, "afford, or buy 0 and then sell. One trade a day; prices move only in the news."},
    {kTextColour, "News, after every day: a company under 77p may go bankrupt and its shares are"},
    {kTextColour, "lost; new companies and unit trusts (white, priced from the index) fill empty"},
    {kTextColour, "slots; a company over 95p that pays a dividend under 1.1p for days on end buys"},
    {kTextColour, "back its shares at 1p below its price, pays the holders and closes; random"},
    {kTextColour, "events raise and lower prices and dividends."},
    {kTextColour, "Dividends are paid every fourth day (day 4, 8, 12, ...) on every share held."},
    {kTextColour, "The game asks whether to stop on every other dividend day from day 12 (12, 20,"},
    {kTextColour, "28, 36, 44, 52), on day 56, then every eighth day (64, 72, ...); stopping on"},
    {kTextColour, "day 28 or 56 also enters that day's own high score table."},
    {kTextColour, "Score: worth = cash + shares at the last prices; profit per day = (worth -"},
    {kTextColour,
     "\234100) / days played. The high score tables keep the 20 best profits per day."},
    {kTextColour, "Files: TICKR4.TXT, TICKR428.TXT and TICKR456.TXT the high score tables,"},
    {kTextColour, "TICKR4.TK4 the statistics book, TICKR4.SAV the game in progress (saved daily)."},
    {kKeysColour, "Keys: Enter ends an answer; Backspace or Left removes a character; Esc clears"},
    {kKeysColour, "the answer; F1 or Tab this help; F2 the market chart; Ctrl-Z suspends."},
    {kPageTitleColour, "Esc, Enter or F1: back to the game"},
};
static_assert(std::size(kHelpLines) == kFlowRows);

// The chart's frame: scale labels in columns 1 to 8, the axis in column 9,
// bars in columns 10 to 79 on rows 3 to 20, the day range on row 22.
constexpr int kLabelWidth = 8;
constexpr int kAxisCol = 9;
constexpr int kFirstBarCol = 10;
constexpr int kBarCols = 70;
constexpr int kTopRow = 3;
constexpr int kBottomRow = 20;
constexpr int kLevels = 2 * (kBottomRow - kTopRow + 1);  // half a row each
constexpr int kWidestDayBar = 3;
constexpr unsigned char kFullBlock = 219;
constexpr unsigned char kLowerHalf = 220;
constexpr unsigned char kVertical = 179;
constexpr unsigned char kCorner = 192;
constexpr unsigned char kHorizontal = 196;
constexpr double kNarrowestScale = 100;   // index points from the bottom to the top
constexpr int kRiseColour = kLightGreen;  // at or above the starting index
constexpr int kFallColour = kLightRed;

void Put(Console& con, int row, int col, int colour, const std::string& text) {
  Locate(con, row, col);
  SetColour(con, colour);
  WriteRaw(con, text);
}

std::string Whole(double value) {
  return std::to_string(static_cast<long long>(std::llround(value)));
}

std::string RightAligned(const std::string& text, int width) {
  return text.size() >= static_cast<std::size_t>(width)
             ? text
             : std::string(width - text.size(), ' ') + text;
}

}  // namespace

void WriteHelpPage(Screen& page) {
  Console con;
  ClearScreen(con);
  int row = 1;
  for (const PageLine& line : kHelpLines) Put(con, row++, 1, line.colour, line.text);
  page = con.screen;
}

void WriteMarketChart(const std::vector<float>& history, Screen& page) {
  Console con;
  ClearScreen(con);
  const int days = static_cast<int>(history.size());
  // Days per column, and the width of a column's bar on the screen.
  const int perColumn = std::max(1, (days + kBarCols - 1) / kBarCols);
  const int columns = (days + perColumn - 1) / perColumn;
  const int barWidth =
      perColumn > 1 ? 1 : std::clamp(kBarCols / std::max(1, days), 1, kWidestDayBar);

  std::vector<double> value(columns, NAN);
  double lo = INFINITY;
  double hi = -INFINITY;
  for (int c = 0; c < columns; ++c) {
    double sum = 0;
    int count = 0;
    for (int d = c * perColumn; d < std::min(days, (c + 1) * perColumn); ++d) {
      if (!std::isfinite(history[d])) continue;  // a damaged day shows nothing
      sum += history[d];
      ++count;
    }
    if (count == 0) continue;
    value[c] = sum / count;
    lo = std::min(lo, value[c]);
    hi = std::max(hi, value[c]);
  }

  std::string title = "Market index (FTSE), day 0 to day " + std::to_string(std::max(0, days - 1));
  if (perColumn > 1) title += ", each column the average of " + std::to_string(perColumn) + " days";
  Put(con, 1, 1, kPageTitleColour, title);
  Put(con, kFlowRows, 1, kPageTitleColour, "Esc, Enter or F2: back to the game   F1: help");
  if (!(lo <= hi)) {
    Put(con, kTopRow, kFirstBarCol, kTextColour, "No index yet.");
    page = con.screen;
    return;
  }

  // Whole numbers at the ends of the scale; a flat market gets some room.
  if (hi - lo < kNarrowestScale) {
    lo = std::floor((lo + hi - kNarrowestScale) / 2);
    hi = lo + kNarrowestScale;
  } else {
    lo = std::floor(lo);
    hi = std::ceil(hi);
  }
  auto level = [&](double v) {  // 1 (the bottom) to kLevels (the top)
    return 1 + static_cast<int>(std::lround((v - lo) / (hi - lo) * (kLevels - 1)));
  };
  auto rowOf = [&](int lev) { return kBottomRow - (lev - 1) / 2; };
  const double mid = std::round((lo + hi) / 2);
  for (double mark : {hi, mid, lo}) {
    Put(con, rowOf(level(mark)), 1, kTextColour, RightAligned(Whole(mark), kLabelWidth));
  }
  for (int r = kTopRow; r <= kBottomRow; ++r)
    Put(con, r, kAxisCol, kTextColour, std::string(1, kVertical));
  Put(con, kBottomRow + 1, kAxisCol, kTextColour,
      std::string(1, kCorner) + std::string(kBarCols, kHorizontal));

  for (int c = 0; c < columns; ++c) {
    if (std::isnan(value[c])) continue;
    const int lev = level(value[c]);
    const int colour = value[c] >= kStartingIndex ? kRiseColour : kFallColour;
    for (int w = 0; w < barWidth; ++w) {
      const int col = kFirstBarCol + c * barWidth + w;
      for (int l = 2; l <= lev; l += 2) Put(con, rowOf(l), col, colour, std::string(1, kFullBlock));
      if (lev % 2 == 1) Put(con, rowOf(lev), col, colour, std::string(1, kLowerHalf));
    }
  }

  const std::string first = "day 0";
  Put(con, kBottomRow + 2, kFirstBarCol, kTextColour, first);
  if (days > 1) {
    const std::string last = "day " + std::to_string(days - 1);
    const int end = kFirstBarCol + columns * barWidth - 1;
    const int col = std::max(end - static_cast<int>(last.size()) + 1,
                             kFirstBarCol + static_cast<int>(first.size()) + 2);
    Put(con, kBottomRow + 2, col, kTextColour, last);
  }
  page = con.screen;
}

bool GamePages::WritePage(KeyKind key, Screen& page) {
  if (key == KeyKind::kHelp) {
    WriteHelpPage(page);
    return true;
  }
  if (key == KeyKind::kChart) {
    WriteMarketChart(state_.indexHistory, page);
    return true;
  }
  return false;
}

}  // namespace tickerhouse
