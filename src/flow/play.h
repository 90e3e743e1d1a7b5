// One whole game, from the saved-game offer or start-up to the closing
// screen, and the exit status it ends with.
#pragma once

#include <cstdint>
#include <ostream>

#include "flow/saved_game.h"

namespace tickerhouse {

struct Game;

inline constexpr int kStatusDone = 0;
inline constexpr int kStatusInputEnded = 1;
// The screen log could not be written during the game.
inline constexpr int kStatusDisplayFailed = 3;
inline constexpr int kStatusSaveFailed = 4;
// A fault of the program itself (never 1, which means the input ended).
inline constexpr int kStatusInternalError = 70;

// Plays the game on `g`'s console. Messages for the player outside the
// screen (the input ended, the screen log failed) go to `err`. Shows and
// asks; an end of input ends the game here, with kStatusInputEnded before
// the records phase.
int PlayGame(Game& g, std::uint32_t seed, ResumeChoice choice, std::ostream& err);

}  // namespace tickerhouse
