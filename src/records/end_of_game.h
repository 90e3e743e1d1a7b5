#pragma once

struct Game;

void EndOfGameResults(Game& g);

// Player p's profit per day as the results line shows it, in pounds: the
// pence per day made whole to the nearest, a half to the even neighbour.
float ShownProfitPerDay(const Game& g, int p);
