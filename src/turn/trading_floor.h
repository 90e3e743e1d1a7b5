// The trading floor: the market and every player's holdings on one screen.
#pragma once

namespace tickerhouse {

struct Game;
struct GameState;

// Works out every slot's yield from its price and dividend; the floor shows
// it on dividend day, and the save keeps the last one worked out.
void ComputeYields(GameState& s);
// Shows the trading floor over the screen as it stands (it clears nothing);
// draws 80 random numbers for the stripe.
void TradingFloorScreen(Game& g);

}  // namespace tickerhouse
