#include "records/stats_book.h"
#include "game/game.h"

// Not built yet.
void LoadStats(Game& g) { g.state.stats.slot[2].value = 30000; }
void SaveStats(Game&) {}
void RecordStat(Game&, int, float, const std::string&) {}
void ShowStatistics(Game&) {}
