// The statistics book: nine all-time records, each with its holder, in the
// data folder's "TICKR4.TK4".
#pragma once

#include <string>

#include "base/status.h"

namespace tickerhouse {

struct Game;

inline constexpr const char* kStatsFile = "TICKR4.TK4";

// Reads the book into the game (start-up). Reading never fails.
void LoadStats(Game& g);
// Reads the book again under the records lock, for what other games have
// saved since start-up, and keeps this game's own in-play records (the
// highest share price and dividend, the most profit in one dividend session)
// where they are better than what stands.
void ReloadStats(Game& g);
// The text of the book file holding the game's book.
std::string StatsText(const Game& g);
// Writes the book; prints nothing, the caller shows a failure.
Status SaveStats(Game& g);
// Sets the average profit (slot 7) to the profit total over the player
// count, just before the book is shown; the file keeps the one loaded.
void ComputeAverageProfit(Game& g);
// Shows the statistics screen (it clears the screen first).
void ShowStatistics(Game& g);

}  // namespace tickerhouse
