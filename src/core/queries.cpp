#include "core/queries.h"

#include "console/devices.h"
#include "core/game.h"

namespace tickerhouse {

const std::string& RandomSurname(Game& g) {
  int entry = DrawNumber(g.console, g.state.surnameCount);
  // A list longer than the table, or none at all, still names an entry.
  if (entry > kSurnameEntries) entry = kSurnameEntries;
  if (entry < 1) entry = 1;
  return g.state.surnames[entry];
}

float LatestIndex(const Game& g) {
  const GameState& s = g.state;
  if (s.indexHistory.empty()) return kStartingIndex;
  const long entry = static_cast<long>(s.day) - 1;
  if (entry < 0) return s.indexHistory.front();
  if (static_cast<std::size_t>(entry) >= s.indexHistory.size()) return s.indexHistory.back();
  return s.indexHistory[static_cast<std::size_t>(entry)];
}

}  // namespace tickerhouse
