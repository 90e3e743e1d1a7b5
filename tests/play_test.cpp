#include "flow/play.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string_view>

#include "support/test_game.h"

namespace tickerhouse {

namespace {

// How a game ends, for the records as they stand when it does.
struct EndCase {
  bool recordsWritten;
  bool saveFailed;
  int status;
  const char* message;
};

TEST(PlayGame, TheEndOfInputDecidesTheStatus) {
  const EndCase cases[] = {
      {false, false, 1, "tickerhouse: input ended; game abandoned, records unchanged\n"},
      {false, true, 1, "tickerhouse: input ended; game abandoned, records unchanged\n"},
      {true, false, 0, ""},  // the records stand: only the views were left
      {true, true, 4, ""},
  };
  for (const EndCase& c : cases) {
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

// A screen log whose disk fills after `good` answers.
class FillingLog : public Display {
 public:
  int good = 0;
  int answers = 0;
  void AfterAnswer(const Screen&, std::string_view) override { ++answers; }
  Status Fault() const override {
    return answers < good ? Status::OK()
                          : Status::Error("the screen log LOG could not be written: No space");
  }
};

TEST(PlayGame, AFailingDisplayStopsTheGameAtThatAnswer) {
  const EndCase cases[] = {
      {false, false, 3,
       "tickerhouse: the screen log LOG could not be written: No space; game stopped, records "
       "unchanged\n"},
      {true, false, 3,
       "tickerhouse: the screen log LOG could not be written: No space; game stopped after its "
       "records were saved\n"},
      {true, true, 4,
       "tickerhouse: the screen log LOG could not be written: No space; game stopped after its "
       "records were saved\n"},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.recordsWritten << c.saveFailed);
    TestGame t(true, 7);
    t.Lines({"1", "Ann", "0", "0"});
    FillingLog log;
    log.good = 1;  // the player count is taken, the name prompt is not
    t.con().displays.push_back(&log);
    t.game.recordsWritten = c.recordsWritten;
    if (c.saveFailed) t.game.recordsStatus = Status::Error("No space left on device");
    std::ostringstream err;
    EXPECT_EQ(PlayGame(t.game, 1234, ResumeChoice::kNew, err), c.status);
    EXPECT_EQ(err.str(), c.message);
    EXPECT_EQ(log.answers, 1);
    EXPECT_TRUE(t.state().players[1].playerName.empty()) << "the name was never taken";
  }
}

}  // namespace

}  // namespace tickerhouse
