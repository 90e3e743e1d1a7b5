#include "flow/play.h"

#include <gtest/gtest.h>

#include <string_view>

#include "app/exit_status.h"
#include "support/test_game.h"

namespace tickerhouse {

namespace {

using Ending = GameOutcome::Ending;

// How a game ends, for the records as they stand when it does.
struct EndCase {
  bool recordsOver;
  bool saveFailed;
  Ending ending;
  int status;
  const char* message;
};

// Plays `t` as a new game with the records standing as `c` says, and checks
// how it ended, its exit status and what it said.
void PlayCase(TestGame& t, const EndCase& c) {
  t.game.records.over = c.recordsOver;
  if (c.saveFailed) t.game.records.status = Status::Error("No space left on device");
  StringSink err;
  const GameOutcome outcome = PlayGame(t.game, 1234, ResumeChoice::kNew, err);
  EXPECT_EQ(outcome.ending, c.ending);
  EXPECT_EQ(outcome.records.ok(), !c.saveFailed);
  EXPECT_EQ(ExitStatus(outcome), c.status);
  EXPECT_EQ(err.text(), c.message);
}

TEST(PlayGame, TheEndOfInputDecidesTheStatus) {
  const EndCase cases[] = {
      {false, false, Ending::kAbandoned, 1,
       "tickerhouse: input ended; game abandoned, records unchanged\n"},
      {false, true, Ending::kAbandoned, 4,
       "tickerhouse: input ended; game abandoned, records unchanged\n"},
      {true, false, Ending::kEndedInViews, 0, ""},  // the records stand: only views were left
      {true, true, Ending::kEndedInViews, 4, ""},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.recordsOver << c.saveFailed);
    TestGame t(true, 7);
    t.Lines({"2"});
    PlayCase(t, c);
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
      {false, false, Ending::kDisplayFailed, 3,
       "tickerhouse: the screen log LOG could not be written: No space; game stopped, records "
       "unchanged\n"},
      {true, false, Ending::kDisplayFailed, 3,
       "tickerhouse: the screen log LOG could not be written: No space; game stopped after its "
       "records were saved\n"},
      {true, true, Ending::kDisplayFailed, 4,
       "tickerhouse: the screen log LOG could not be written: No space; game stopped after its "
       "records were saved\n"},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.recordsOver << c.saveFailed);
    TestGame t(true, 7);
    t.Lines({"1", "Ann", "0", "0"});
    FillingLog log;
    log.good = 1;  // the player count is taken, the name prompt is not
    t.con().displays.push_back(&log);
    PlayCase(t, c);
    EXPECT_EQ(log.answers, 1);
    EXPECT_TRUE(t.state().players[1].playerName.empty()) << "the name was never taken";
  }
}

}  // namespace

}  // namespace tickerhouse
