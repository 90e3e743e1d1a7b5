#include "game/day_loop.h"
#include "game/game.h"

// Not built yet.
void DayLoop(Game&, bool) {}
void AskStop(Game&) {}
