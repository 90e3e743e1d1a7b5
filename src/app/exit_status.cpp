#include "app/exit_status.h"

namespace tickerhouse {

int ExitStatus(const GameOutcome& outcome) {
  using Ending = GameOutcome::Ending;
  switch (outcome.ending) {
    case Ending::kAbandoned:
      // A result left pending that could not be entered at the start says
      // so, abandoned game or not.
      return outcome.records.ok() ? kStatusInputEnded : kStatusSaveFailed;
    case Ending::kDisplayFailed:
      return outcome.records.ok() ? kStatusDisplayFailed : kStatusSaveFailed;
    case Ending::kFinished:
    case Ending::kEndedInViews:
      break;
  }
  return outcome.records.ok() ? kStatusDone : kStatusSaveFailed;
}

}  // namespace tickerhouse
