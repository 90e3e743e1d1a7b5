#include "flow/play.h"

#include "console/input.h"
#include "core/game.h"
#include "flow/day_loop.h"
#include "flow/start_up.h"

int PlayGame(Game& g, std::uint32_t seed, ResumeChoice choice, std::ostream& err) {
  g.seed = seed;
  try {
    if (OfferSavedGame(g, choice)) {
      DayLoop(g, true);
    } else {
      StartUp(g, seed);
      DayLoop(g);
    }
  } catch (const InputEnded&) {
    // After the records phase every record file stands; what is left is only
    // looking at them.
    if (!g.recordsWritten) {
      err << "tickerhouse: input ended; game abandoned, records unchanged\n";
      err.flush();
      return kStatusInputEnded;
    }
  }
  return g.recordsStatus.ok() ? kStatusDone : kStatusSaveFailed;
}
