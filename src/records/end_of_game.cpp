/*
 * Turns the final state of a game into results, new record texts and the closing tables. Valuing
 * comes first: it fills finalWorth and totalShares, from which the profit per day, the result
 * lines and the record tests are made. ComputeRecords then changes the statistics book and the
 * table in memory and hands back texts without writing them. ShowRecordTables reads the table
 * files again, so it belongs after the caller has written those texts.
 */
#include "records/end_of_game.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "base/cp437.h"
#include "console/input.h"
#include "console/screen.h"
#include "core/game.h"
#include "core/screen_routines.h"
#include "core/stats.h"
#include "records/high_scores.h"
#include "records/stats_book.h"
#include "store/held_lock.h"
#include "store/record_file.h"

namespace tickerhouse {

namespace {

constexpr float kResultDelaySeconds = 3;
constexpr const char* kEveryoneHolder = "Everyone since  1998";
// Beyond this a pence figure no longer fits the whole-number type.
constexpr double kWholeLimit = 9.0e18;

// Values the holdings at the last prices and counts the shares.
void ValuePlayer(Game& g, int p) {
  // Worth is in pence and starts from the cash: 50,000 plus 100 shares at 120 in an active slot
  // gives 62,000. Both sums start afresh here, so valuing a player twice gives the same result as
  // once.
  GameState& s = g.state;
  Player& player = s.players[p];
  player.finalWorth = player.money;
  float shares = 0;
  for (int c = 1; c <= kSlots; ++c) {
    const float held = s.holdings[c][p];
    if (s.slots[c].active == 1) {
      player.finalWorth = static_cast<float>(player.finalWorth + double(s.slots[c].price) * held);
    }
    // A closed slot's holding is 0 anyway; it is counted all the same.
    shares = static_cast<float>(shares + double(held));
  }
  player.totalShares = shares;
}

void ShowResultLine(Game& g, int p, float shown) {
  Console& con = g.console;
  const Player& player = g.state.players[p];
  DelaySeconds(con, kResultDelaySeconds);
  SetColour(con, kResultColour);
  EndLine(con);
  PrintText(con, player.playerName);
  PrintText(con, std::string(" you have  ") + kPound);
  PrintFormatted(con, "###.##", static_cast<float>(player.finalWorth / 100.0));
  PrintText(con, std::string("    @ ") + kPound);
  PrintFormatted(con, "#.##", shown);
  PrintText(con, " profit per day");
  EndLine(con);
}

// Each test sees the records as the players before this one left them.
void UpdatePlayerRecords(Game& g, int p, float shown) {
  GameState& s = g.state;
  StatsBook& book = s.stats;
  const Player& player = s.players[p];
  StatsSlot& total = book.slot[kProfitTotalStat];
  total.value = static_cast<float>(total.value + double(shown));
  // The record tests are strict: a player who only equals a record does not replace its holder.
  if (player.finalWorth > book.slot[kMostMoneyStat].value)
    RecordStat(g, kMostMoneyStat, player.finalWorth, player.playerName);
  if (player.finalWorth < book.slot[kLeastMoneyStat].value)
    RecordStat(g, kLeastMoneyStat, player.finalWorth, player.playerName);
  if (player.totalShares > book.slot[kMostSharesStat].value)
    RecordStat(g, kMostSharesStat, player.totalShares, player.playerName);
  const float day = static_cast<float>(s.day);
  if (day > book.slot[kLongestPlayStat].value)
    RecordStat(g, kLongestPlayStat, day, player.playerName);
  StatsSlot& players = book.slot[kTotalPlayersStat];
  players.value = static_cast<float>(players.value + 1.0);
}

}  // namespace

// A loss of 150 pence over 12 days is -12.5 a day: made whole it is -12 and returned as -0.12,
// whereas TableProfitPerDay floors it to -0.13.
float ShownProfitPerDay(const Game& g, int p) {
  double pence = std::nearbyint(ProfitPencePerDay(g, p));
  // NaN would pass both limits below, since every comparison with it is false, so it is dealt with
  // first. The limits then keep the value in range for the integer conversion, which is undefined
  // for a number that does not fit.
  if (std::isnan(pence)) pence = 0;
  if (pence > kWholeLimit) pence = kWholeLimit;
  if (pence < -kWholeLimit) pence = -kWholeLimit;
  // Made whole in an integer, so a tiny loss gives 0, never -0.
  const std::int64_t whole = static_cast<std::int64_t>(pence);
  return static_cast<float>(static_cast<double>(whole) / 100);
}

void ShowSaveFailure(Game& g, const std::string& fileName, const Status& failure) {
  Console& con = g.console;
  SetColour(con, kBadNewsColour);
  PrintText(con, "Could not save " + Utf8ToCp437(FolderFile(g.dataDir, fileName)) + ": " +
                     Utf8ToCp437(failure.reason()));
  EndLine(con);
}

void ValuePlayers(Game& g) {
  for (int p = 1; p <= g.state.numPlayers; ++p) ValuePlayer(g, p);
}

void ShowResults(Game& g) {
  GameState& s = g.state;
  Console& con = g.console;
  ClearScreen(con);
  SetColour(con, kTextColour);
  PrintText(con, " The results:");
  EndLine(con);

  for (int p = 1; p <= s.numPlayers; ++p) {
    ValuePlayer(g, p);
    const float shown = ShownProfitPerDay(g, p);
    ShowResultLine(g, p, shown);
    ColourStripe(con, kLightBlue, kBlue);
    EndLine(con);
  }
}

std::vector<RecordFile> ComputeRecords(Game& g) {
  GameState& s = g.state;
  std::vector<RecordFile> files;
  ReloadStats(g);
  for (int p = 1; p <= s.numPlayers; ++p) UpdatePlayerRecords(g, p, ShownProfitPerDay(g, p));
  // There is one table in memory and each UpdatedHighScores call loads a file over it, so its text
  // is kept before the next call.
  files.push_back({kOverallTableFile, UpdatedHighScores(g, kOverallTableFile)});
  // Set before StatsText, so that the book's text is made with these holders in place.
  s.stats.slot[kTotalPlayersStat].holder = kEveryoneHolder;
  s.stats.slot[kAverageProfitStat].holder = kEveryoneHolder;
  files.push_back({kStatsFile, StatsText(g)});
  // The day must match exactly: a game that ends on day 29 enters the overall table alone.
  if (s.day == 28) files.push_back({kDay28TableFile, UpdatedHighScores(g, kDay28TableFile)});
  if (s.day == 56) files.push_back({kDay56TableFile, UpdatedHighScores(g, kDay56TableFile)});
  return files;
}

void ShowRecordTables(Game& g) {
  GameState& s = g.state;
  Console& con = g.console;
  // The tables shown are read back from their files.
  LoadHighScores(g, kOverallTableFile);
  // Shown and acknowledged before a later load replaces the table in memory.
  ShowHighScores(con, s.highScores, "Overall High Scores");
  PressReturn(con);
  if (s.day == 28) {
    LoadHighScores(g, kDay28TableFile);
    ShowHighScores(con, s.highScores, "28th Day High Scores");
    PressReturn(con);
  }
  if (s.day == 56) {
    LoadHighScores(g, kDay56TableFile);
    ShowHighScores(con, s.highScores, "56th Day High Scores");
    PressReturn(con);
  }
  ComputeAverageProfit(g);
  ShowStatistics(g);
  PressReturn(con);
}

}  // namespace tickerhouse
