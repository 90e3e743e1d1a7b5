#include "core/stats.h"

#include "console/chance.h"
#include "console/number_text.h"
#include "core/game.h"

void RecordStat(Game& g, int k, float value, const std::string& name) {
  if (k < 1 || k > kStatsSlots) return;
  StatsSlot& slot = g.state.stats.slot[k];
  slot.value = value;
  slot.holder = name + " " + NumberText(CurrentYear(g.console));
}
