#include "records/stats_book.h"

#include <string>
#include <vector>

#include "base/number_text.h"
#include "console/devices.h"
#include "console/screen.h"
#include "core/game.h"
#include "core/stats.h"
#include "store/record_file.h"

namespace tickerhouse {

namespace {

constexpr int kLinesPerSlot = 2;
// Room for a slot's lines as the game writes them (a holder and a number).
constexpr std::size_t kSlotBytes = 64;
// Set in play, not at the end: the records a game keeps from its own days.
constexpr int kInPlaySlots[] = {kHighestPriceStat, kHighestDividendStat, kBestDividendPeriodStat};
// A least-money record below this is a book that never had one.
constexpr float kLeastMoneyFloor = 10;
constexpr float kLeastMoneyStart = 30000;  // pence

// The slots of the book as the file holds them, the least-money rule applied.
decltype(StatsBook::slot) ReadSlots(Game& g) {
  decltype(StatsBook::slot) slots{};  // a line the file lacks reads as "" or 0
  int n = 0;                          // lines read
  ForEachRecordLine(*g.store, g.dataDir, kStatsFile, [&](std::string_view line) {
    StatsSlot& slot = slots[n / kLinesPerSlot + 1];
    if (n % kLinesPerSlot == 0) {
      slot.holder = RecordText(line);
    } else {
      slot.value = RecordNumber(line);
    }
    return ++n < kLinesPerSlot * kStatsSlots;
  });
  StatsSlot& least = slots[kLeastMoneyStat];
  if (least.value < kLeastMoneyFloor) least.value = kLeastMoneyStart;
  return slots;
}

}  // namespace

void LoadStats(Game& g) {
  g.state.stats.slot = ReadSlots(g);
}

void ReloadStats(Game& g) {
  auto slots = ReadSlots(g);
  // Strict, as every record rule: an equal value leaves the holder on file.
  // Unchanged in play, a slot holds what the file held at start-up, which is
  // never better than what stands now.
  for (int k : kInPlaySlots) {
    if (g.state.stats.slot[k].value > slots[k].value) slots[k] = g.state.stats.slot[k];
  }
  g.state.stats.slot = slots;
}

Status SaveStats(Game& g) {
  return WriteRecordText(*g.store, g.dataDir, kStatsFile, StatsText(g));
}

std::string StatsText(const Game& g) {
  std::string text;
  text.reserve(kStatsSlots * kSlotBytes);
  for (int k = 1; k <= kStatsSlots; ++k) {
    AppendRecordLine(text, g.state.stats.slot[k].holder);
    AppendRecordNumberLine(text, g.state.stats.slot[k].value);
  }
  return text;
}

void ComputeAverageProfit(Game& g) {
  StatsBook& book = g.state.stats;
  // The game adds its own players before this, so the count is never 0 in
  // play; a damaged book must not make the average a NaN.
  const float players = book.slot[kTotalPlayersStat].value;
  book.slot[kAverageProfitStat].value =
      players != 0 ? book.slot[kProfitTotalStat].value / players : 0;
}

void ShowStatistics(Game& g) {
  const StatsBook& book = g.state.stats;
  Console& con = g.console;
  ClearScreen(con);
  SetColour(con, kTextColour);
  PrintText(con, "Statistics:");
  EndLine(con);
  EndLine(con);
  for (int k = 1; k <= kCategories; ++k) {
    SetColour(con, kLabelColour);
    EndLine(con);
    PrintText(con, book.categoryName[k]);
    PrintText(con, "  :");
    SetColour(con, kValueColour);
    PrintNumber(con, book.slot[k].value);
    PrintText(con, "  (");
    PrintText(con, book.slot[k].holder);
    PrintText(con, ")");
    EndLine(con);
  }
}

}  // namespace tickerhouse
