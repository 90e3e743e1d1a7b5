// The dividend day's payment: every player's income from each holding.
#pragma once

namespace tickerhouse {

struct Game;

// Pays and shows each player's dividends, keeps the period record, then
// "Press RETURN to continue". Shows and asks: an end of input ends the game (InputEnded).
void DividendAwards(Game& g);

}  // namespace tickerhouse
