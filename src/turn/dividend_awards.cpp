#include "turn/dividend_awards.h"
#include "game/game.h"

// Not built yet.
void DividendAwards(Game&) {}
