#include "core/builtin_data.h"

#include <string>

#include "core/game_state.h"

namespace tickerhouse {

static_assert(kSectors.size() == kUnitTrustSector);
static_assert(kCategoryNames.size() == kCategories);
static_assert(kSurnames.size() < kSurnameEntries);

void ReadBuiltInData(GameState& state) {
  state.surnameCount = static_cast<int>(kSurnames.size());
  for (int k = 1; k <= state.surnameCount; ++k) state.surnames[k] = kSurnames[k - 1];
  // The entry after the last surname holds the list's end mark, as saved
  // games have always carried it.
  state.surnames[state.surnameCount + 1] = "#";
  for (int k = 1; k <= kUnitTrustSector; ++k) {
    state.sectors[k].sectorName = kSectors[k - 1].name;
    state.sectors[k].sectorColour = kSectors[k - 1].colour;
  }
  for (int k = 1; k <= kCategories; ++k) state.stats.categoryName[k] = kCategoryNames[k - 1];
}

}  // namespace tickerhouse
