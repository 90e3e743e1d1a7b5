#include "core/stats.h"

#include "base/number_text.h"
#include "console/devices.h"
#include "core/game.h"

namespace tickerhouse {

void RecordStat(Game& g, int k, float value, const std::string& name) {
  if (k < 1 || k > kStatsSlots) return;
  StatsSlot& slot = g.state.stats.slot[k];
  slot.value = value;
  // Built in the holder's own text, which keeps its room from one record to
  // the next; the name is read before anything is written.
  const std::string year = NumberText(CurrentYear(g.console));
  slot.holder.assign(name).append(" ").append(year);
}

}  // namespace tickerhouse
