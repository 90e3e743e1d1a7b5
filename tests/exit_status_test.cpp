#include "app/exit_status.h"

#include <gtest/gtest.h>

namespace tickerhouse {

namespace {

using Ending = GameOutcome::Ending;

struct StatusCase {
  Ending ending;
  bool recordsFailed;
  int status;
};

TEST(ExitStatus, EveryOutcomeHasItsStatus) {
  const StatusCase cases[] = {
      {Ending::kFinished, false, 0},
      {Ending::kFinished, true, 4},
      {Ending::kEndedInViews, false, 0},
      {Ending::kEndedInViews, true, 4},
      // Abandoned before the records phase: this game touched no record file.
      {Ending::kAbandoned, false, 1},
      // ...but a result another game left, which the start could not enter,
      // is kept pending and said.
      {Ending::kAbandoned, true, 4},
      {Ending::kDisplayFailed, false, 3},
      // A record lost outweighs a screen log lost.
      {Ending::kDisplayFailed, true, 4},
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.ending) << c.recordsFailed);
    GameOutcome outcome;
    outcome.ending = c.ending;
    if (c.recordsFailed) outcome.records = Status::Error("No space left on device");
    EXPECT_EQ(ExitStatus(outcome), c.status);
  }
}

}  // namespace

}  // namespace tickerhouse
