// A player's turn at trading: which shares, then how many to buy or sell.
#pragma once

namespace tickerhouse {

struct Game;

// One player's turn, below the trading floor. Shows and asks: an end of
// input ends the game (InputEnded).
void PlayerTrade(Game& g, int player);

}  // namespace tickerhouse
