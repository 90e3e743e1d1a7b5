#include "market/daily_drift.h"
#include "game/game.h"

// Not built yet.
bool DailyDrift(Game&) { return false; }
