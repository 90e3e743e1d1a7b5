// The daily news: the events of the market between two trading days.
#pragma once

namespace tickerhouse {

struct Game;

// The News screen: bankruptcies, foundings, buy-backs, the sixteen events,
// the daily drift, the records of the day, then "Press RETURN to continue".
// Shows and asks: an end of input ends the game (InputEnded).
void DailyNews(Game& g);

}  // namespace tickerhouse
