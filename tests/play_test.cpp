#include "flow/play.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/test_game.h"

namespace {

TEST(PlayGame, TheEndOfInputDecidesTheStatus) {
  struct Case {
    bool recordsWritten;
    bool saveFailed;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {false, false, 1, "tickerhouse: input ended; game abandoned, records unchanged\n"},
      {false, true, 1, "tickerhouse: input ended; game abandoned, records unchanged\n"},
      {true, false, 0, ""},  // the records stand: only the views were left
      {true, true, 4, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.recordsWritten << c.saveFailed);
    TestGame t(true, 7);
    t.Lines({"2"});
    t.game.recordsWritten = c.recordsWritten;
    if (c.saveFailed) t.game.recordsStatus = Status::Error("No space left on device");
    std::ostringstream err;
    EXPECT_EQ(PlayGame(t.game, 1234, ResumeChoice::kNew, err), c.status);
    EXPECT_EQ(err.str(), c.message);
    EXPECT_EQ(t.game.seed, 1234u);
  }
}

}  // namespace
