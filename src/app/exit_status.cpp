#include "app/exit_status.h"

namespace tickerhouse {

int ExitStatus(const GameOutcome& outcome) {
  using Ending = GameOutcome::Ending;
  switch (outcome.ending) {
    case Ending::kAbandoned:
      return kStatusInputEnded;
    case Ending::kDisplayFailed:
      return outcome.records.ok() ? kStatusDisplayFailed : kStatusSaveFailed;
    case Ending::kFinished:
    case Ending::kEndedInViews:
      break;
  }
  return outcome.records.ok() ? kStatusDone : kStatusSaveFailed;
}

}  // namespace tickerhouse
