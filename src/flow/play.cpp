#include "flow/play.h"

#include "console/input.h"
#include "flow/day_loop.h"
#include "flow/game_in_play.h"
#include "flow/pages.h"
#include "flow/records_phase.h"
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

GameOutcome PlayGame(GameInPlay& g, std::uint32_t seed, ResumeChoice choice, TextSink& err) {
  using Ending = GameOutcome::Ending;
  g.seed = seed;
  const PagesOffered offered(g);
  Ending ending = Ending::kFinished;
  try {
    // What games before this one left to enter comes first, whatever this
    // one becomes.
    EnterPendingResults(g, err);
    if (OfferSavedGame(g, choice)) {
      DayLoop(g, true);
    } else {
      StartUp(g, seed);
      DayLoop(g);
    }
  } catch (const DisplayFailed& failed) {
    // The game stops where its screen log could no longer follow it; the
    // day's save stays, as when the input ends.
    err.Write("tickerhouse: " + failed.failure.reason() +
              (g.records.over ? "; game stopped after its records were saved\n"
                              : "; game stopped, records unchanged\n"));
    ending = Ending::kDisplayFailed;
  } catch (const InputEnded&) {
    // After the records phase every record file stands; what is left is only
    // looking at them.
    if (g.records.over) {
      ending = Ending::kEndedInViews;
    } else {
      // Results entered at the start changed the records already.
      err.Write(g.records.pendingEntered > 0
                    ? "tickerhouse: input ended; game abandoned\n"
                    : "tickerhouse: input ended; game abandoned, records unchanged\n");
      ending = Ending::kAbandoned;
    }
  }
  return GameOutcome{ending, g.records.status.ok() ? g.records.pending : g.records.status};
}

}  // namespace tickerhouse
