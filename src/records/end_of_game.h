// The end of a game: each player's result, the records written together,
// then the high score tables and the statistics book on screen.
#pragma once

namespace tickerhouse {

struct Game;

// Values every player, shows the results, writes the record files and shows
// the tables and the book. Shows and asks; every question comes after the
// records are written, so an end of input here (InputEnded) loses nothing.
void EndOfGameResults(Game& g);

// Player p's profit per day as the results line shows it, in pounds: the
// pence per day made whole to the nearest, a half to the even neighbour.
float ShownProfitPerDay(const Game& g, int p);

}  // namespace tickerhouse
