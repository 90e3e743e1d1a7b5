/*
 * Draws the help's two pages and the market index chart, each on a console of its own whose
 * finished screen is then assigned to the caller's page, so the game's own console is not touched.
 * WritePage picks the drawing by key and page number and answers false when there is no such page.
 * The help is a table of coloured lines, written row by row with the keys on the last row. The
 * chart first squeezes the history into at most 70 columns, then fits a scale to their averages,
 * and last draws axis, bars, dividend marks and captions.
 */
#include "flow/pages.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/number_text.h"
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

// The help's pages, each from row 1 to at most row 23 (row 24 names the
// page's keys); no row is wider than the screen.
constexpr PageLine kHelpFirst[] = {
    {kPageTitleColour, "How to play Tickerhouse   page 1 of 2"},
    {kTextColour, ""},
    {kTextColour, "The trading floor: each slot's line shows its number, name, share price in"},
    {kTextColour, "pence and the dividend it pays per share; on a dividend day also its yield,"},
    {kTextColour, "the dividend as a part of the price (100 x dividend / price, in per cent)."},
    {kTextColour, "The heading gives the days to the next dividends, the day and the FTSE, the"},
    {kTextColour, "market index: 50 times the listed prices' average, weighted by the shares the"},
    {kTextColour, "players hold (5000 when every price is 100p, as at the start). Each player's"},
    {kTextColour, "row holds their shares of slots 1 to 8, each in its slot's colour; a red X"},
    {kTextColour, "marks an empty slot, whose own line does not show."},
    {kTextColour, ""},
    {kTextColour, "Your turn: name a slot (1 to 8), or 0 or just Enter to pass. The game says"},
    {kTextColour, "how many shares you can afford: buy up to that many, or buy 0 (or just Enter)"},
    {kTextColour, "to be asked how many to sell; selling 0 (or Enter) ends the turn unchanged."},
    {kTextColour, "Once a slot is chosen the turn cannot go back to choose another. One trade a"},
    {kTextColour, "day, of one slot; an answer the game cannot take is asked for again."},
    {kTextColour, ""},
    {kTextColour, "The news, after every day's turns (prices do not move during the turns): a"},
    {kTextColour, "company under 77p may go bankrupt, and its shares are lost unpaid; a new"},
    {kTextColour, "company or a unit trust (white, priced from the FTSE) may fill an empty slot;"},
    {kTextColour, "a company over 95p whose dividend stays under 1.1p for several days running"},
    {kTextColour, "buys back its shares at 1p below its price, pays the holders and closes;"},
    {kTextColour, "random events raise and lower prices and dividends, and all of them drift."},
};

// In the score line, \234 is the code page 437 pound sign; an octal escape takes at most three
// digits, so the 100.00 after it stays text. The stop days repeat what EndPeriod does: from day 12
// every other dividend day, and the extra question on day 56 moves the later ones to 64 and 72. A
// change there has to be made here too.
constexpr PageLine kHelpSecond[] = {
    {kPageTitleColour, "How to play Tickerhouse   page 2 of 2"},
    {kTextColour, ""},
    {kTextColour, "Dividends are paid every fourth day (days 4, 8, 12, ...), after that day's"},
    {kTextColour, "news: each share held earns its slot's dividend, paid in cash."},
    {kTextColour, ""},
    {kTextColour, "Stopping: from day 12 the game asks on every other dividend day whether to"},
    {kTextColour, "stop: days 12, 20, 28, 36, 44 and 52, then day 56, then every eighth day"},
    {kTextColour, "(64, 72, ...). Stopping on day 28 or day 56 also enters that day's own high"},
    {kTextColour, "score table (\"STOP NOW! For an extra hi-score table!\")."},
    {kTextColour, ""},
    {kTextColour, "The score: your worth is your cash plus your shares at their last prices;"},
    {kTextColour, "your profit per day is (worth - \234100.00) / days played. The high score"},
    {kTextColour, "tables keep the 20 best profits per day, the statistics book nine records."},
    {kTextColour, ""},
    {kTextColour, "The chart (F2): the FTSE at the end of each day, so that its last bar is the"},
    {kTextColour, "FTSE on today's floor. Green bars stand at or above 5000 (the start), red"},
    {kTextColour, "bars below it; a yellow mark under the axis is a dividend day."},
    {kTextColour, ""},
    {kTextColour, "Files: TICKR4.TXT, TICKR428.TXT and TICKR456.TXT the high score tables,"},
    {kTextColour, "TICKR4.TK4 the statistics book, TICKR4.SAV the game in progress (saved daily)."},
    {kKeysColour, "Keys: Enter ends an answer; Backspace or Left removes a character; Esc clears"},
    {kKeysColour, "the answer; F1 or Tab this help; F2 the chart; Ctrl-Z suspends the game;"},
    {kKeysColour, "Ctrl-C ends it, and the next start offers the day's save."},
};

struct HelpSheet {
  const PageLine* lines;
  std::size_t count;
  const char* keys;
};
constexpr HelpSheet kHelpSheets[] = {
    {kHelpFirst, std::size(kHelpFirst),
     "Esc, Enter, F1 or Tab: back to the game   Space or PgDn: page 2"},
    {kHelpSecond, std::size(kHelpSecond),
     "Esc, Enter, F1 or Tab: back to the game   PgUp or Backspace: page 1"},
};
// Lines fill the rows from 1, and row kFlowRows belongs to the keys, so a page with that many
// lines would lose its last one.
static_assert(std::size(kHelpFirst) < kFlowRows && std::size(kHelpSecond) < kFlowRows);
// WriteHelpPage checks a number against kHelpPageCount and then indexes this table, so the two
// must agree.
static_assert(std::size(kHelpSheets) == kHelpPageCount);

// The chart's frame: scale labels in columns 1 to 8, the axis in column 9,
// bars in columns 10 to 79 on rows 3 to 20, the axis with the dividend days'
// marks on row 21, the first and last bar's days on row 22, what the
// colours mean on row 23.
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
constexpr unsigned char kDividendMark = 194;  // a tick down from the axis
constexpr int kMarkColour = kYellow;
// Averaged over this many days a column, every column holds a dividend day:
// no marks then.
constexpr int kMarkedUpTo = kDaysPerPeriod - 1;
// It also keeps the scale's range above zero, which level divides by.
constexpr double kNarrowestScale = 100;   // index points from the bottom to the top
constexpr int kRiseColour = kLightGreen;  // at or above the starting index
constexpr int kFallColour = kLightRed;

void Put(Console& con, int row, int col, int colour, const std::string& text) {
  Locate(con, row, col);
  SetColour(con, colour);
  WriteRaw(con, text);
}

// At the cursor.
void Say(Console& con, int colour, const std::string& text) {
  SetColour(con, colour);
  WriteRaw(con, text);
}

std::string Whole(double value) {
  return std::to_string(static_cast<long long>(std::llround(value)));
}

// Text already as wide as the field comes back uncut; the test also keeps the unsigned subtraction
// from wrapping.
std::string RightAligned(const std::string& text, int width) {
  return text.size() >= static_cast<std::size_t>(width)
             ? text
             : std::string(width - text.size(), ' ') + text;
}

}  // namespace

bool WriteHelpPage(int number, Screen& page) {
  // A bad number returns before page is assigned, so the caller's page stays as it was.
  if (number < 1 || number > kHelpPageCount) return false;
  const HelpSheet& sheet = kHelpSheets[number - 1];
  Console con;
  ClearScreen(con);
  for (std::size_t i = 0; i < sheet.count; ++i) {
    Put(con, static_cast<int>(i) + 1, 1, sheet.lines[i].colour, sheet.lines[i].text);
  }
  Put(con, kFlowRows, 1, kPageTitleColour, sheet.keys);
  page = con.screen;
  return true;
}

void WriteMarketChart(const std::vector<float>& history, Screen& page) {
  Console con;
  ClearScreen(con);
  const int days = static_cast<int>(history.size());
  // Days per column, and the width of a column's bar on the screen.
  const int perColumn = std::max(1, (days + kBarCols - 1) / kBarCols);
  // Both divisions round up: 70 days still get one column each, while 71 days go two to a column
  // and need 36 columns, the last holding day 70 alone.
  const int columns = (days + perColumn - 1) / perColumn;
  // Up to 23 days get bars 3 wide, 24 to 35 days 2 wide and more days 1 wide, so the bars never
  // pass 70 columns; an empty history counts as one day to avoid dividing by zero.
  const int barWidth =
      perColumn > 1 ? 1 : std::clamp(kBarCols / std::max(1, days), 1, kWidestDayBar);

  // NAN marks a column with no readable day, and lo and hi start crossed so that the first real
  // average sets both.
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
    // Dividing by the days counted, not by perColumn, keeps a short last column or a damaged day
    // from pulling the average down.
    value[c] = sum / count;
    lo = std::min(lo, value[c]);
    hi = std::max(hi, value[c]);
  }

  // Entry d is the index at the end of day d, so the last bar is the FTSE
  // the trading floor shows.
  std::string title = "Market index (FTSE) at the end of each day";
  if (perColumn > 1) title += "; a column averages " + std::to_string(perColumn) + " days";
  Put(con, 1, 1, kPageTitleColour, title);
  Put(con, kFlowRows, 1, kPageTitleColour, "Esc, Enter or F2: back to the game   F1 or Tab: help");
  // lo and hi are still crossed when the history is empty or has no finite entry.
  if (!(lo <= hi)) {
    Put(con, kTopRow, kFirstBarCol, kTextColour, "No index yet.");
    page = con.screen;
    return;
  }

  // Whole numbers at the ends of the scale; a flat market gets some room.
  if (hi - lo < kNarrowestScale) {
    // Centres the narrow scale on the data: a market flat at 5000 gets 4950 to 5050.
    lo = std::floor((lo + hi - kNarrowestScale) / 2);
    hi = lo + kNarrowestScale;
  } else {
    lo = std::floor(lo);
    hi = std::ceil(hi);
  }
  // With a scale of 4950 to 5050, an index of 5000 is 17.5 steps up, rounded to 18, so level 19.
  auto level = [&](double v) {  // 1 (the bottom) to kLevels (the top)
    return 1 + static_cast<int>(std::lround((v - lo) / (hi - lo) * (kLevels - 1)));
  };
  // Two levels share a row: 1 and 2 are row 20, 19 is row 11 and 36 is row 3.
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
      // Each even level completes a row, so level 19 fills rows 20 to 12 and its odd half goes on
      // row 11. Level 1 is a lone half block, so the lowest average still shows.
      for (int l = 2; l <= lev; l += 2) Put(con, rowOf(l), col, colour, std::string(1, kFullBlock));
      if (lev % 2 == 1) Put(con, rowOf(lev), col, colour, std::string(1, kLowerHalf));
    }
  }

  bool marked = false;
  for (int c = 0; c < columns && perColumn <= kMarkedUpTo; ++c) {
    const int lastDay = std::min(days, (c + 1) * perColumn) - 1;
    // Rounds the column's last day down to a multiple of four and skips the column if that falls
    // before its first day, or is day 0, when nothing is paid. With three days a column, days 3 to
    // 5 give 4 and get a mark; days 0 to 2 give 0 and get none.
    if (lastDay / kDaysPerPeriod * kDaysPerPeriod < std::max(1, c * perColumn)) continue;
    Put(con, kBottomRow + 1, kFirstBarCol + c * barWidth + barWidth / 2, kMarkColour,
        std::string(1, kDividendMark));
    marked = true;
  }

  const std::string first = "start";
  Put(con, kBottomRow + 2, kFirstBarCol, kTextColour, first);
  if (days > 1) {
    std::string last = "end of day " + std::to_string(days - 1);
    if (std::isfinite(history.back())) {
      const std::string number = NumberText(history.back());
      last += ": FTSE " + number.substr(number.find_first_not_of(' '));
    }
    const int end = kFirstBarCol + columns * barWidth - 1;
    // Ends under the last bar where it fits, but starts no further left than column 17, two blanks
    // after the word start; in a game of few days the bars together are narrower than the text.
    const int col = std::max(end - static_cast<int>(last.size()) + 1,
                             kFirstBarCol + static_cast<int>(first.size()) + 2);
    Put(con, kBottomRow + 2, col, kTextColour, last);
  }

  // What the colours and the marks mean.
  Locate(con, kBottomRow + 3, kFirstBarCol);
  Say(con, kRiseColour, "green");
  Say(con, kTextColour, ": at or above " + Whole(kStartingIndex) + " (the start)   ");
  Say(con, kFallColour, "red");
  Say(con, kTextColour, ": below");
  if (marked) {
    Say(con, kTextColour, "   ");
    Say(con, kMarkColour, std::string(1, kDividendMark));
    Say(con, kTextColour, ": a dividend day");
  }
  page = con.screen;
}

bool GamePages::WritePage(KeyKind key, int number, Screen& page) {
  // The help checks the number itself; the chart has one page, so other numbers fall through to
  // false with page untouched.
  if (key == KeyKind::kHelp) return WriteHelpPage(number, page);
  if (key == KeyKind::kChart && number == 1) {
    WriteMarketChart(state_.indexHistory, page);
    return true;
  }
  return false;
}

}  // namespace tickerhouse
