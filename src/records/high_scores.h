// The high score tables: the overall one and those of the games stopped on
// day 28 and day 56, each in its file of the data folder.
#pragma once

#include <string>

#include "base/status.h"

namespace tickerhouse {

struct Console;
struct Game;
struct HighScoreEntry;
struct HighScoreTable;

inline constexpr const char* kOverallTableFile = "TICKR4.TXT";
inline constexpr const char* kDay28TableFile = "TICKR428.TXT";
inline constexpr const char* kDay56TableFile = "TICKR456.TXT";

// Reads a table file of the data folder into the game's one table. Reading
// never fails.
void LoadHighScores(Game& g, const std::string& fileName);
// The text of a table file holding the game's table.
std::string HighScoresText(const Game& g);
// Writes the game's table; prints nothing, the caller shows a failure.
Status SaveHighScores(Game& g, const std::string& fileName);
void InsertHighScore(Game& g, const HighScoreEntry& candidate);
// Shows a table screen (the caller loads the table first).
void ShowHighScores(Console& con, const HighScoreTable& table, const std::string& title);
// Loads a table file and enters every player in player order: the one way a
// table changes at the end of a game. Gives the file's new text.
std::string UpdatedHighScores(Game& g, const std::string& fileName);

// Player p's profit per day in pence, (finalWorth - starting cash) / day,
// from which both the shown and the table figure are made.
float ProfitPencePerDay(const Game& g, int p);
// Player p's profit per day for the tables, in pounds: the pence per day
// floored, so a table never rounds a result up.
float TableProfitPerDay(const Game& g, int p);
// Player p's entry for a table: name, table profit per day, this year and
// the shares held at the end.
HighScoreEntry HighScoreCandidate(Game& g, int p);

}  // namespace tickerhouse
