// The daily drift: how prices and dividends move by themselves each day.
#pragma once

namespace tickerhouse {

struct Game;

// Every slot's random price and trend steps, the day's dividend, the caps and
// the floors. Shows a line in the bad news colour for each capped dividend; true when
// it drew one.
bool DailyDrift(Game& g);

}  // namespace tickerhouse
