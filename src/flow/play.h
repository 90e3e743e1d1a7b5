// One whole game, from the saved-game offer or start-up to the closing
// screen, and what became of it.
#pragma once

#include <cstdint>

#include "base/status.h"
#include "base/text_io.h"
#include "flow/saved_game.h"

namespace tickerhouse {

struct GameInPlay;

// What became of a game; the program turns it into its exit status.
struct GameOutcome {
  enum class Ending {
    kFinished,       // the closing screen was passed
    kEndedInViews,   // the input ended after the records phase: only views were left
    kAbandoned,      // the input ended before the records phase: no record file changed
    kDisplayFailed,  // a display (the screen log) failed; the game stopped there
  };
  Ending ending = Ending::kFinished;
  // OK, or the first record file that the records phase could not save.
  Status records;
};

// Plays the game on `g`'s console. Messages for the player outside the
// screen (the input ended, the screen log failed) go to `err`. Shows and
// asks; an end of input or a failed display ends the game here.
GameOutcome PlayGame(GameInPlay& g, std::uint32_t seed, ResumeChoice choice, TextSink& err);

}  // namespace tickerhouse
