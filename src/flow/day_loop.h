#pragma once

struct Game;

// Plays dividend periods until the players stop, then the results and the
// closing screen. A resumed game goes on from the day its save stands at.
void DayLoop(Game& g, bool resumed = false);
// "Do you want to stop yet (Y/N)"; sets quitRequested on "Y".
void AskStop(Game& g);
