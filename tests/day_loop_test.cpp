/*
 * Plays whole games through DayLoop with scripted answers and checks which days trade, pay
 * dividends and ask whether to stop. Loop builds the game and plugs in a Responder, which answers
 * the prompts, and a Watcher, which sees the screen before each answer; Run then plays until a Y
 * to the stop question or the end of the input. Tests set their callbacks before Run and
 * afterwards read the logged prompts and the game state.
 */
#include "flow/day_loop.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/input.h"
#include "console/screen.h"
#include "support/temp_folder.h"
#include "support/test_game.h"

namespace tickerhouse {

namespace {

// Answers each prompt by what it asks, so a test scripts only the answers it
// cares about: the stop question by `stop`, the slot question by `trade`
// (pass when it gives nothing); any other prompt gets an empty line. An
// answer of nullopt ends the input.
class Responder : public PromptKeyboard {
 public:
  const GameState* state = nullptr;
  std::function<std::optional<std::string>(int day)> stop = [](int) { return std::string("N"); };
  std::function<std::optional<std::string>(int day, int row)> trade = [](int, int) {
    return std::string("0");
  };
  std::vector<std::string> prompts;  // "day:prompt"

 protected:
  // The prompt is logged before its answer is chosen, so one that ends the input still counts in
  // DaysOf. The limit turns a loop that never finishes into a failed test. `state` and `con` must
  // be set before the first prompt, which Loop's constructor does.
  std::optional<std::string> Answer(const std::string& prompt) override {
    if (prompts.size() > 5000) {
      ADD_FAILURE() << "the game keeps asking";
      return std::nullopt;
    }
    prompts.push_back(std::to_string(state->day) + ":" + prompt);
    if (prompt.find("Yes (Y) or No (N)") != std::string::npos) return stop(state->day);
    if (prompt.find("Trade in which shares") != std::string::npos)
      return trade(state->day, con->screen.row);
    return std::string();
  }
};

// Watches the screen at every prompt.
class Watcher : public Display {
 public:
  std::function<void(const Screen&)> onPrompt;
  void BeforeAnswer(const Screen& screen) override {
    if (onPrompt) onPrompt(screen);
  }
};

// A game of `players` on the real generator, its files in a folder of its
// own, slots 1 to 4 listed.
struct Loop {
  TestGame t{true, 7};
  Responder keys;
  Watcher watcher;
  TempFolder dir;

  explicit Loop(int players = 1) {
    t.game.dataDir = dir.path;
    t.LoadBuiltInData();
    GameState& s = t.state();
    s.numPlayers = players;
    const char* names[] = {"", "Ann", "Bob", "Cy"};
    for (int p = 1; p <= players; ++p) {
      s.players[p].playerName = names[p];
      s.players[p].money = kStartingCash;
    }
    for (int c = 1; c <= 4; ++c) {
      CompanySlot& slot = ListSlot(s, c, "Abel Oil Company", 1, 100, 2);
      slot.dividendTrend = 0;
      slot.volatility = 2;
    }
    keys.con = &t.con();
    keys.state = &s;
    t.con().keyboard = &keys;
    t.con().noDelay = true;
    t.con().displays.push_back(&watcher);
  }
  // Plays until the game ends or the responder ends the input.
  void Run(bool resumed = false) {
    // Returns normally either way, so a test tells the two ends apart by quitRequested: 1 after a
    // Y, 0 when the input ran out.
    try {
      DayLoop(t.game, resumed);
    } catch (const InputEnded&) {
    }
  }
  // Days on which a prompt containing `what` was shown, in order.
  std::vector<int> DaysOf(const std::string& what) {
    std::vector<int> days;
    for (const std::string& p : keys.prompts) {
      if (p.find(what) != std::string::npos) days.push_back(std::stoi(p));
    }
    return days;
  }
};

// The questions come eight days apart, except for the step from 52 to 56, after which they fall on
// multiples of eight. Day 88 is in the list although its answer ends the input, which also leaves
// quitRequested at 0.
TEST(DayLoop, StopQuestionComesOnAlternateDividendDaysFromDay12) {
  Loop loop;
  loop.keys.stop = [](int day) -> std::optional<std::string> {
    if (day >= 88) return std::nullopt;
    return std::string("N");
  };
  std::vector<int> messageDays;
  loop.watcher.onPrompt = [&](const Screen& screen) {
    const int row = screen.row;
    // Rows are checked upwards from the prompt: the question, a blank row, then the RETURN line.
    // On days 28 and 56 the hi-score message sits between the blank row and the RETURN line,
    // pushing that one row higher.
    if (RowText(screen, row).find("Yes (Y) or No (N)") != 0) return;
    EXPECT_EQ(RowText(screen, row - 1).find("Do you want to stop yet (Y/N)"), 0u);
    EXPECT_EQ(CellColour(screen, row - 1, 1), 7);
    EXPECT_EQ(RowText(screen, row - 2), std::string(80, ' '));
    if (RowText(screen, row - 3).find("STOP NOW! For an extra hi-score table!") == 0) {
      EXPECT_EQ(CellColour(screen, row - 3, 1), 26);
      messageDays.push_back(loop.t.state().day);
      EXPECT_EQ(RowText(screen, row - 4).find("Press RETURN to continue"), 0u);
    } else {
      EXPECT_EQ(RowText(screen, row - 3).find("Press RETURN to continue"), 0u);
    }
  };
  loop.Run();
  EXPECT_EQ(loop.DaysOf("Yes (Y) or No (N)"),
            (std::vector<int>{12, 20, 28, 36, 44, 52, 56, 64, 72, 80, 88}));
  EXPECT_EQ(messageDays, (std::vector<int>{28, 56}));
  EXPECT_EQ(loop.t.state().quitRequested, 0);
}

TEST(DayLoop, DaysRunInPeriodsOfFour) {
  Loop loop;
  std::vector<std::string> headings;
  loop.keys.stop = [](int) { return std::optional<std::string>("Y"); };
  loop.keys.trade = [&](int, int) {
    headings.push_back(RowText(loop.t.con().screen, 1).substr(0, 40));
    return std::optional<std::string>("0");
  };
  loop.Run();
  ASSERT_EQ(headings.size(), 12u);  // one player: one trade a day
  for (int day = 1; day <= 12; ++day) {
    // Counts 3, 2, 1, 0 and starts again: day 4 gives 3 - 3 = 0, the dividend day, and day 5 gives
    // 3 - 0 = 3.
    const int left = 3 - (day - 1) % 4;
    const std::string expected = left > 0
                                     ? "Trading floor:    " + std::to_string(left) + "  more days"
                                     : "Trading floor:   Dividend day today!!";
    EXPECT_EQ(headings[day - 1].substr(0, expected.size()), expected) << day;
  }
  EXPECT_EQ(loop.DaysOf("Trade in which shares"),
            (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST(DayLoop, AnswerYesEndsTheGameOnThatDay) {
  struct Case {
    int stopDay;
    int endDay;
  };
  for (const Case c : {Case{12, 12}, Case{20, 20}, Case{56, 56}}) {
    Loop loop;
    loop.keys.stop = [&](int day) {
      return std::optional<std::string>(day >= c.stopDay ? "Y" : "N");
    };
    loop.Run();
    EXPECT_EQ(loop.t.state().day, c.endDay);
    EXPECT_EQ(loop.t.state().quitRequested, 1);
    // No day is started after the answer.
    for (int day : loop.DaysOf("Trade in which shares")) EXPECT_LE(day, c.endDay);
  }
}

TEST(DayLoop, RefusedStopAnswersAskAgain) {
  Loop loop;
  // A lower-case y and the whole word are refused and asked again on day 12; N then plays on to
  // the next question, on day 20, where Y ends the game.
  std::deque<std::string> answers = {"y", "Yes", "N", "Y"};
  loop.keys.stop = [&](int) {
    std::string a = answers.front();
    answers.pop_front();
    return std::optional<std::string>(a);
  };
  loop.Run();
  EXPECT_EQ(loop.DaysOf("Yes (Y) or No (N)"), (std::vector<int>{12, 12, 12, 20}));
  EXPECT_EQ(loop.t.state().day, 20);
}

TEST(DayLoop, EveryPlayerTradesInTurnEachDay) {
  Loop loop(3);
  std::vector<std::string> moneyLines;
  loop.keys.stop = [](int) { return std::optional<std::string>("Y"); };
  loop.keys.trade = [&](int, int) {
    // Row 19 starts with the name of the player to trade. Three players over the 12 days up to the
    // first question make 36 prompts; Cy is padded to the three characters compared.
    moneyLines.push_back(RowText(loop.t.con().screen, 19).substr(0, 3));
    return std::optional<std::string>("0");
  };
  loop.Run();
  ASSERT_EQ(moneyLines.size(), 36u);
  const std::string order[] = {"Ann", "Bob", "Cy "};
  for (size_t i = 0; i < moneyLines.size(); ++i) EXPECT_EQ(moneyLines[i], order[i % 3]) << i;
}

TEST(DayLoop, ResumedGameGoesOnInsideItsPeriod) {
  Loop loop;
  GameState& s = loop.t.state();
  // Saved at the start of day 6: day 5 played, two days to the dividend.
  s.day = 5;
  s.daysToDividend = 2;
  s.indexHistory.resize(6, 5000);
  std::vector<std::string> seen;
  loop.keys.trade = [&](int day, int) {
    seen.push_back(std::to_string(day) + "/" + std::to_string(s.daysToDividend));
    return std::optional<std::string>("0");
  };
  loop.keys.stop = [](int) { return std::optional<std::string>("Y"); };
  loop.Run(true);
  // Resuming moves on to day 6 without taking a day off the count, hence 6/2; the count then falls
  // to 0 on day 8 and a new period starts at 3.
  EXPECT_EQ(seen, (std::vector<std::string>{"6/2", "7/1", "8/0", "9/3", "10/2", "11/1", "12/0"}));
  EXPECT_EQ(s.day, 12);
}

TEST(DayLoop, DividendsArePaidAfterTheFourthDay) {
  Loop loop;
  loop.keys.stop = [](int) { return std::optional<std::string>("Y"); };
  std::vector<int> awardDays;
  loop.watcher.onPrompt = [&](const Screen& screen) {
    // The heading and the pause together pick out the awards screen. The day is still the dividend
    // day at that pause, so the awards come before the day counter moves on.
    if (RowText(screen, 1).find("Dividend awards") == 0 &&
        RowText(screen, screen.row).find("Press RETURN") == 0)
      awardDays.push_back(loop.t.state().day);
  };
  loop.Run();
  EXPECT_EQ(awardDays, (std::vector<int>{4, 8, 12}));
}

}  // namespace

}  // namespace tickerhouse
