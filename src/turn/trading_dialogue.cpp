#include "turn/trading_dialogue.h"
#include "game/game.h"

// Not built yet.
void PlayerTrade(Game&, int) {}
