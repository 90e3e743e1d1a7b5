#include "market/market_index.h"

#include <cmath>

#include "core/game.h"
#include "core/queries.h"

namespace tickerhouse {

void ComputeIndex(Game& g) {
  GameState& s = g.state;

  // Every sum is stored as a float after each addition, in slot order, so the
  // index replays to the last decimal. Each slot's shares are summed player
  // after player, all slots side by side.
  float shares[kSlots + 1] = {};
  for (int p = 1; p <= s.numPlayers; ++p) {
    for (int slot = 1; slot <= kSlots; ++slot) shares[slot] = shares[slot] + s.holdings[slot][p];
  }
  for (int slot = 1; slot <= kSlots; ++slot) {
    CompanySlot& c = s.slots[slot];
    c.sharesOutstanding = shares[slot];
    // Half the shares plus 75, rounded to a float once. Halving is exact and a
    // sum of two floats rounds the same in float as through a double, so the
    // float sum gives the same weight in fewer steps.
    c.indexWeight = c.active == 1 ? c.sharesOutstanding * 0.5f + 75.0f : 0;
  }
  float weightSum = 0;
  for (int slot = 1; slot <= kSlots; ++slot) weightSum = weightSum + s.slots[slot].indexWeight;

  float stored;
  if (weightSum == 0) {
    // Nothing is listed, so there is no average: the market stands where it
    // stood the day before.
    stored = LatestIndex(g);
  } else {
    float indexValue = 0;
    for (int slot = 1; slot <= kSlots; ++slot) {
      const CompanySlot& c = s.slots[slot];
      const double share = static_cast<double>(c.indexWeight) / weightSum;
      indexValue = static_cast<float>(indexValue + 500 * share * c.price);
    }
    indexValue = static_cast<float>(std::floor(indexValue + 0.5));
    stored = static_cast<float>(indexValue / 10.0);
  }

  // The history has no day limit: it grows with the game.
  if (s.day < 0) return;
  const auto entry = static_cast<std::size_t>(s.day);
  if (s.indexHistory.size() <= entry) {
    const float last = s.indexHistory.empty() ? kStartingIndex : s.indexHistory.back();
    s.indexHistory.resize(entry + 1, last);
  }
  s.indexHistory[entry] = stored;
}

}  // namespace tickerhouse
