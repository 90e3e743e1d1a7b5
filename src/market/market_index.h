// The market index: one figure a day from the listed prices, weighted by
// the shares held.
#pragma once

namespace tickerhouse {

struct Game;

// Stores the index of the day that just ended as indexHistory[day].
void ComputeIndex(Game& g);

}  // namespace tickerhouse
