#include "records/high_scores.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "base/cp437.h"
#include "console/devices.h"
#include "console/screen.h"
#include "core/game.h"
#include "core/queries.h"
#include "store/record_file.h"

namespace tickerhouse {

namespace {

constexpr int kLinesPerEntry = 4;
// Room for an entry's lines as the game writes them (a name and three numbers).
constexpr std::size_t kEntryBytes = 64;
// The columns of the table screen; names run from column 1 after the place.
constexpr int kSharesColumn = 32;
constexpr int kYearColumn = 44;
constexpr int kPerDayColumn = 59;
// A result above this many pounds a day is not believed: it is entered and
// cleared at once.
constexpr float kMaxBelievedPerDay = 56;

}  // namespace

void LoadHighScores(Game& g, const std::string& fileName) {
  constexpr int kLines = kLinesPerEntry * kHighScoreEntries;
  const auto set = [&entry = g.state.highScores.entry](int n, std::string_view line) {
    HighScoreEntry& e = entry[n / kLinesPerEntry + 1];
    switch (n % kLinesPerEntry) {
      case 0:
        e.name = RecordText(line);
        break;
      case 1:
        e.perDay = RecordNumber(line);
        break;
      case 2:
        e.year = RecordNumber(line);
        break;
      case 3:
        e.shares = RecordNumber(line);
        break;
    }
  };
  int n = 0;  // lines read
  ForEachRecordLine(*g.store, g.dataDir, fileName, [&](std::string_view line) {
    set(n, line);
    return ++n < kLines;
  });
  for (; n < kLines; ++n) set(n, "");  // a line the file lacks reads as "" or 0
}

Status SaveHighScores(Game& g, const std::string& fileName) {
  return WriteRecordText(*g.store, g.dataDir, fileName, HighScoresText(g));
}

std::string HighScoresText(const Game& g) {
  std::string text;
  text.reserve(kHighScoreEntries * kEntryBytes);
  for (int i = 1; i <= kHighScoreEntries; ++i) {
    const HighScoreEntry& e = g.state.highScores.entry[i];
    AppendRecordLine(text, e.name);
    AppendRecordNumberLine(text, e.perDay);
    AppendRecordNumberLine(text, e.year);
    AppendRecordNumberLine(text, e.shares);
  }
  return text;
}

void InsertHighScore(Game& g, const HighScoreEntry& candidate) {
  auto& entry = g.state.highScores.entry;
  if (entry[kHighScoreEntries].perDay > candidate.perDay) return;

  // The candidate is carried down the table and changes places with every
  // entry strictly below it; what is carried past the end drops out.
  HighScoreEntry carried = candidate;
  for (int i = 1; i <= kHighScoreEntries; ++i) {
    if (entry[i].perDay < carried.perDay) std::swap(carried, entry[i]);
  }

  for (int i = 1; i <= kHighScoreEntries; ++i) {
    HighScoreEntry& e = entry[i];
    if (e.perDay == 0) e.name = "John " + RandomSurname(g);
    if (e.perDay > kMaxBelievedPerDay) {
      e.perDay = 0;
      e.name = "# " + e.name;
    }
  }
}

void ShowHighScores(Console& con, const HighScoreTable& table, const std::string& title) {
  ClearScreen(con);
  SetColour(con, kTitleColour);
  PrintText(con, title);
  EndLine(con);
  Locate(con, 1, kSharesColumn);
  PrintText(con, "# Shares");
  EndLine(con);
  Locate(con, 1, kYearColumn);
  PrintText(con, "Year");
  EndLine(con);
  Locate(con, 1, kPerDayColumn);
  PrintText(con, std::string(kPound) + " / day");
  EndLine(con);

  for (int i = 1; i <= kHighScoreEntries; ++i) {
    const HighScoreEntry& e = table.entry[i];
    const int row = i + 1;
    SetColour(con, kResultColour);
    Locate(con, row, 1);
    PrintNumber(con, static_cast<float>(i));
    PrintText(con, ". ");
    SetColour(con, kTextColour);
    PrintText(con, e.name);
    EndLine(con);
    Locate(con, row, kSharesColumn);
    PrintFormatted(con, "#,###", e.shares);
    EndLine(con);
    if (e.year > 0) {
      Locate(con, row, kYearColumn);
      PrintFormatted(con, "####", e.year);
      EndLine(con);
    }
    Locate(con, row, kPerDayColumn);
    PrintFormatted(con, std::string(kPound) + (e.perDay < 10 ? "#.##" : "##.##"), e.perDay);
    EndLine(con);
  }
}

std::string UpdatedHighScores(Game& g, const std::string& fileName) {
  LoadHighScores(g, fileName);
  for (int p = 1; p <= g.state.numPlayers; ++p) InsertHighScore(g, HighScoreCandidate(g, p));
  return HighScoresText(g);
}

float ProfitPencePerDay(const Game& g, int p) {
  const GameState& s = g.state;
  // A game ends on day 12 at the earliest; a day 0 must not divide by zero.
  const int days = s.day > 0 ? s.day : 1;
  return static_cast<float>((s.players[p].finalWorth - double(kStartingCash)) / days);
}

float TableProfitPerDay(const Game& g, int p) {
  return static_cast<float>(std::floor(ProfitPencePerDay(g, p)) / 100);
}

HighScoreEntry HighScoreCandidate(Game& g, int p) {
  HighScoreEntry candidate;
  candidate.name = g.state.players[p].playerName;
  candidate.perDay = TableProfitPerDay(g, p);
  candidate.year = CurrentYear(g.console);
  candidate.shares = g.state.players[p].totalShares;
  return candidate;
}

}  // namespace tickerhouse
