// The day loop: trading days in dividend periods of four, each period ended
// by the awards and, from day 12, the question whether to stop; then the
// end of the game.
#pragma once

namespace tickerhouse {

struct Game;
struct GameInPlay;

// Plays dividend periods until the players stop, then the results and the
// closing screen. A resumed game goes on from the day its save stands at.
// Shows and asks: an end of input ends the game (InputEnded).
void DayLoop(GameInPlay& g, bool resumed = false);
// "Do you want to stop yet (Y/N)"; sets quitRequested on "Y".
// Shows and asks: an end of input ends the game (InputEnded).
void AskStop(Game& g);

}  // namespace tickerhouse
