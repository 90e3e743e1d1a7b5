#include "records/high_scores.h"
#include "game/game.h"

// Not built yet.
void LoadHighScores(Game&, const std::string&) {}
void SaveHighScores(Game&, const std::string&) {}
void InsertHighScore(Game&, const HighScoreEntry&) {}
void ShowHighScores(Game&, const std::string&, const std::string&) {}
void Update28DayTable(Game&) {}
void Update56DayTable(Game&) {}
