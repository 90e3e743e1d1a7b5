#include "records/stats_book.h"

#include <string>
#include <vector>

#include "console/chance.h"
#include "console/number_text.h"
#include "console/screen.h"
#include "core/game.h"
#include "records/record_file.h"

namespace {

constexpr const char* kStatsFile = "TICKR4.TK4";
// A least-money record below this is a book that never had one.
constexpr float kLeastMoneyFloor = 10;
constexpr float kLeastMoneyStart = 30000;  // pence

}  // namespace

void LoadStats(Game& g) {
  const std::vector<std::string> lines = ReadRecordLines(RecordPath(g, kStatsFile));
  StatsBook& book = g.state.stats;
  for (int k = 1; k <= kStatsSlots; ++k) {
    book.slot[k].holder = RecordText(lines, 2 * k - 1);
    book.slot[k].value = RecordNumber(lines, 2 * k);
  }
  if (book.slot[2].value < kLeastMoneyFloor) book.slot[2].value = kLeastMoneyStart;
}

void SaveStats(Game& g) {
  std::vector<std::string> lines;
  for (int k = 1; k <= kStatsSlots; ++k) {
    lines.push_back(g.state.stats.slot[k].holder);
    lines.push_back(RecordNumberLine(g.state.stats.slot[k].value));
  }
  SaveRecordFile(g, kStatsFile, lines);
}

void ComputeAverageProfit(Game& g) {
  StatsBook& book = g.state.stats;
  // The game adds its own players before this, so the count is never 0 in
  // play; a damaged book must not make the average a NaN.
  const float players = book.slot[6].value;
  book.slot[7].value = players != 0 ? book.slot[20].value / players : 0;
}

void ShowStatistics(Game& g) {
  const StatsBook& book = g.state.stats;
  Console& con = g.console;
  ClearScreen(con);
  SetColour(con, 7);
  PrintText(con, "Statistics:");
  EndLine(con);
  EndLine(con);
  for (int k = 1; k <= kCategories; ++k) {
    SetColour(con, 11);
    EndLine(con);
    PrintText(con, book.categoryName[k]);
    PrintText(con, "  :");
    SetColour(con, 9);
    PrintNumber(con, book.slot[k].value);
    PrintText(con, "  (");
    PrintText(con, book.slot[k].holder);
    PrintText(con, ")");
    EndLine(con);
  }
}
