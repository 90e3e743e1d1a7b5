// The end of a game: each player's result, the records written together,
// then the high score tables and the statistics book on screen. Three calls,
// which the game's course puts together with its own bookkeeping between
// them (the folder's lock, the signals held, the save removed).
#pragma once

#include "base/status.h"

namespace tickerhouse {

struct Game;

// Values every player at the last prices and shows the results, a line each.
// Asks nothing.
void ShowResults(Game& g);

// Adds the game's results to the record files and writes them together: the
// statistics book and the tables are read again first, so that games ending
// one after another each add to what the one before saved. Each file that
// cannot be saved leaves the old one whole and says so on the screen
// ("Could not save FILE: REASON"); gives the first failure. Asks nothing.
Status WriteRecords(Game& g);

// The tables and the book as their files now hold them, each with its
// "Press RETURN". Asks: the records are written by then, so an end of input
// here (InputEnded) loses nothing.
void ShowRecordTables(Game& g);

// Player p's profit per day as the results line shows it, in pounds: the
// pence per day made whole to the nearest, a half to the even neighbour.
float ShownProfitPerDay(const Game& g, int p);

}  // namespace tickerhouse
