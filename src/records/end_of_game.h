// The end of a game: each player's result, the records written together,
// then the high score tables and the statistics book on screen. Three calls,
// which the game's course puts together with its own bookkeeping between
// them (the folder's lock, the signals held, the save removed).
#pragma once

#include <string>
#include <vector>

#include "base/status.h"

namespace tickerhouse {

struct Game;

// Values every player at the last prices: the game's result. Shows nothing.
void ValuePlayers(Game& g);
// Values every player and shows the results, a line each. Asks nothing.
void ShowResults(Game& g);

// One record file's new text.
struct RecordFile {
  std::string name;  // in the data folder
  std::string text;
};
// The game's results (players valued) added to the record files: the
// statistics book and the tables are read again first, so that games ending
// one after another each add to what the one before saved. Gives each file's
// new text, for the caller to write together; shows nothing.
std::vector<RecordFile> ComputeRecords(Game& g);
// "Could not save FILE: REASON" on the current screen, in the warning
// colour; the game goes on.
void ShowSaveFailure(Game& g, const std::string& fileName, const Status& failure);

// The tables and the book as their files now hold them, each with its
// "Press RETURN". Asks: the records are written by then, so an end of input
// here (InputEnded) loses nothing.
void ShowRecordTables(Game& g);

// Player p's profit per day as the results line shows it, in pounds: the
// pence per day made whole to the nearest, a half to the even neighbour.
float ShownProfitPerDay(const Game& g, int p);

}  // namespace tickerhouse
