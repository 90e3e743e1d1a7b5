#include "flow/play.h"

#include "console/input.h"
#include "core/game.h"
#include "flow/day_loop.h"
#include "flow/pages.h"
#include "flow/start_up.h"

namespace tickerhouse {

namespace {

// The help and chart pages, offered at every prompt while the game runs.
struct PagesOffered {
  GamePages pages;
  Console& con;
  explicit PagesOffered(Game& g) : pages(g.state), con(g.console) { con.pages = &pages; }
  ~PagesOffered() { con.pages = nullptr; }
};

}  // namespace

int PlayGame(Game& g, std::uint32_t seed, ResumeChoice choice, std::ostream& err) {
  g.seed = seed;
  const PagesOffered offered(g);
  try {
    if (OfferSavedGame(g, choice)) {
      DayLoop(g, true);
    } else {
      StartUp(g, seed);
      DayLoop(g);
    }
  } catch (const InputEnded& ended) {
    // The game stops where its screen log could no longer follow it; the
    // day's save stays, as when the input ends.
    if (!ended.display.ok()) {
      err << "tickerhouse: " << ended.display.reason()
          << (g.recordsWritten ? "; game stopped after its records were saved\n"
                               : "; game stopped, records unchanged\n");
      err.flush();
      return g.recordsStatus.ok() ? kStatusDisplayFailed : kStatusSaveFailed;
    }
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

}  // namespace tickerhouse
