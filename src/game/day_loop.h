#pragma once

struct Game;

// Plays dividend periods until the players stop, then the results and the
// closing screen.
void DayLoop(Game& g);
// "Do you want to stop yet (Y/N)"; sets quitRequested on "Y".
void AskStop(Game& g);
