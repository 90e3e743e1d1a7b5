// The program's exit statuses, and the one place a game's outcome becomes
// one. (A signal ends the program with 128 + its number, by re-raising it.)
#pragma once

#include "flow/play.h"

namespace tickerhouse {

inline constexpr int kStatusDone = 0;
// The input ended before the records phase: the game was abandoned.
inline constexpr int kStatusInputEnded = 1;
// A bad option or value, or a data folder or screen log that cannot be used.
inline constexpr int kStatusUsage = 2;
// The screen log could not be written during the game.
inline constexpr int kStatusDisplayFailed = 3;
// A record file could not be saved (the result is kept for the next start).
inline constexpr int kStatusSaveFailed = 4;
// A fault of the program itself (never 1, which means the input ended).
inline constexpr int kStatusInternalError = 70;

// A game abandoned changed no record file (it is 4 only when a result that
// another game left could not be entered at the start); otherwise
// a record file that could not be saved outweighs a screen log that failed.
int ExitStatus(const GameOutcome& outcome);

}  // namespace tickerhouse
