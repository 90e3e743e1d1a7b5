#include "records/end_of_game.h"
#include "game/game.h"

// Not built yet.
void EndOfGameResults(Game&) {}
