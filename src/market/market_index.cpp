#include "market/market_index.h"
#include "game/game.h"

// Not built yet.
void ComputeIndex(Game&) {}
float LatestIndex(const Game&) { return 5000; }
