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
