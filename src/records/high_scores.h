#pragma once

#include <string>

struct Game;
struct HighScoreEntry;

inline constexpr const char* kOverallTableFile = "TICKR4.TXT";
inline constexpr const char* kDay28TableFile = "TICKR428.TXT";
inline constexpr const char* kDay56TableFile = "TICKR456.TXT";

void LoadHighScores(Game& g, const std::string& fileName);
void SaveHighScores(Game& g, const std::string& fileName);
void InsertHighScore(Game& g, const HighScoreEntry& candidate);
void ShowHighScores(Game& g, const std::string& fileName, const std::string& title);
void Update28DayTable(Game& g);
void Update56DayTable(Game& g);

// Player p's profit per day in pence, (finalWorth - starting cash) / day,
// from which both the shown and the table figure are made.
float ProfitPencePerDay(const Game& g, int p);
// Player p's profit per day for the tables, in pounds: the pence per day
// floored, so a table never rounds a result up.
float TableProfitPerDay(const Game& g, int p);
// Player p's entry for a table: name, table profit per day, this year and
// the shares held at the end.
HighScoreEntry HighScoreCandidate(Game& g, int p);
