#include "records/end_screen.h"
#include "game/game.h"

// Not built yet.
void EndScreen(Game&) {}
