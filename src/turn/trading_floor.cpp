#include "turn/trading_floor.h"
#include "game/game.h"

// Not built yet.
void TradingFloorScreen(Game&) {}
