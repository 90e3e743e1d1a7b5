#include "turn/trading_dialogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/test_game.h"

namespace tickerhouse {

namespace {

// Ann with 100 pounds; slots 1 (100p, Oil, colour 13), 2 (50p), 4 (40p) are
// listed, 3 is empty. Rows 19 to 23 hold junk from an earlier turn.
struct Turn {
  TestGame t;
  explicit Turn(std::vector<std::string> lines) {
    t.LoadBuiltInData();
    GameState& s = t.state();
    s.numPlayers = 1;
    s.players[1].playerName = "Ann";
    s.players[1].money = 10000;
    List(1, 1, 100);
    List(2, 3, 50);
    List(4, 4, 40);
    for (const auto& l : lines) t.keyboard.AddLine(l);
    for (int row = 19; row <= 23; ++row) {
      Locate(t.con(), row, 1);
      PrintText(t.con(), std::string(80, 'Z'));
    }
  }
  void List(int c, int sector, float price) { ListSlot(t.state(), c, "", sector, price, 0); }
  void Play() {
    PlayerTrade(t.game, 1);
    EXPECT_TRUE(t.keyboard.Empty()) << "answers left over";
  }
  float Money() { return t.state().players[1].money; }
  float Holding(int c) { return t.state().holdings[c][1]; }
  std::string Row(int row) { return TrimmedRow(t.con().screen, row); }
  bool Cleared() { return ScreenText(t.con().screen).find_first_not_of('\n') == std::string::npos; }
};

TEST(TradingDialogue, MoneyLineAndClearedRows) {
  Turn turn({"0"});
  turn.t.state().players[1].money = 123456;  // too wide for the field
  turn.Play();
  EXPECT_EQ(turn.Row(19),
            "Ann you have \x9C%1234.56" + std::string(70 - 22, ' ') + std::string(10, 'Z'));
  EXPECT_EQ(turn.Row(20), "Trade in which shares (1-8) or 0 to pass:0" + std::string(70 - 42, ' ') +
                              std::string(10, 'Z'));
  EXPECT_EQ(turn.Row(21), std::string(70, ' ') + std::string(10, 'Z'));
  EXPECT_EQ(CellColour(turn.t.con().screen, 19, 1), 7);
}

TEST(TradingDialogue, MoneyIsShownInPounds) {
  Turn turn({"0"});
  turn.t.state().players[1].money = 9950;
  turn.Play();
  EXPECT_EQ(turn.Row(19),
            "Ann you have \x9C 99.50" + std::string(70 - 20, ' ') + std::string(10, 'Z'));
}

TEST(TradingDialogue, SlotAnswersOutOfRangeOrEmptyAreAskedAgain) {
  // Each script ends by buying one share of the slot it selects.
  struct Case {
    std::vector<std::string> lines;
    int slot;
    int slotQuestions;
  };
  const Case cases[] = {
      {{"9", "1", "1"}, 1, 2},      {{"11", "-1", "8.4", "2", "1"}, 2, 4},
      {{"3", "1", "1"}, 1, 2},       // slot 3 is empty
      {{"9", "3", "4", "1"}, 4, 3},  // empty, also after a refusal
      {{"2.5", "1"}, 2, 1},          // a half goes to the even slot
      {{"3.5", "1"}, 4, 1},         {{"1.4", "1"}, 1, 1},
      {{"4xyz", "1"}, 4, 1},
  };
  for (const Case& c : cases) {
    Turn turn(c.lines);
    turn.Play();
    for (int slot = 1; slot <= 4; ++slot)
      EXPECT_EQ(turn.Holding(slot), slot == c.slot ? 1 : 0) << c.lines[0];
    // Below row 24 the rows move up: the answered buy question ends on row 23.
    const int buyRow = std::min(20 + c.slotQuestions + 1, 23);
    EXPECT_EQ(turn.Row(buyRow).substr(0, 27), "Buy how many (0 to sell)? 1") << c.lines[0];
  }
}

TEST(TradingDialogue, PassingWritesOnlyTheMoneyLineAndTheQuestion) {
  for (const std::string answer : {"0", "0.4", "0.5", "", "pass", "-0.4"}) {
    const bool refusedFirst = answer == "-0.4";
    Turn turn(refusedFirst ? std::vector<std::string>{answer, "0"}
                           : std::vector<std::string>{answer});
    turn.Play();
    EXPECT_EQ(turn.Money(), 10000) << answer;
    EXPECT_EQ(turn.Row(20), "Trade in which shares (1-8) or 0 to pass:" + answer +
                                std::string(70 - 41 - answer.size(), ' ') + std::string(10, 'Z'))
        << answer;
    EXPECT_EQ(turn.Row(refusedFirst ? 22 : 21), std::string(70, ' ') + std::string(10, 'Z'))
        << answer;
    EXPECT_EQ(turn.t.con().screen.colour, 7) << answer;
  }
}

TEST(TradingDialogue, BuyingIsLimitedByTheCash) {
  struct Case {
    std::vector<std::string> lines;
    float money;
    float holding;
  };
  const Case cases[] = {
      {{"1", "100"}, 0, 100},              // exactly affordable
      {{"1", "101", "0", "0"}, 10000, 0},  // one more is refused
      {{"1", "-1", "0", "0"}, 10000, 0},
      {{"1", "1e39", "0", "0"}, 10000, 0},  // reads as infinity
      {{"1", "2.5"}, 9750, 2.5f},           // fractions as typed
      {{"2", "200"}, 0, 0},                 // slot 2 at 50p
      {{"1", "0", "0"}, 10000, 0},          // buy none, sell none
  };
  for (const Case& c : cases) {
    Turn turn(c.lines);
    turn.Play();
    EXPECT_EQ(turn.Money(), c.money) << c.lines[1];
    EXPECT_EQ(turn.Holding(1), c.holding) << c.lines[1];
  }
}

TEST(TradingDialogue, AffordLineAndTheSlotColour) {
  Turn turn({"1", "3"});
  turn.Play();
  const Screen& screen = turn.t.con().screen;
  EXPECT_EQ(turn.Row(21).substr(0, 28), "You can afford  100  shares.");
  EXPECT_EQ(CellColour(screen, 21, 1), 13);
  EXPECT_EQ(CellColour(screen, 22, 1), 13);   // the prompt
  EXPECT_EQ(CellColour(screen, 22, 27), 13);  // the typed answer
  EXPECT_EQ(screen.colour, 13);               // left set
  EXPECT_EQ(turn.Money(), 9700);
  EXPECT_EQ(turn.Holding(1), 3);
}

TEST(TradingDialogue, AffordIsFlooredWithFractionalCash) {
  Turn turn({"4", "0", "0"});
  turn.t.state().players[1].money = 9999.5f;
  turn.Play();
  EXPECT_EQ(turn.Row(21).substr(0, 28), "You can afford  249  shares.");
}

TEST(TradingDialogue, SellingIsLimitedByTheHolding) {
  struct Case {
    std::vector<std::string> lines;
    float money;
    float holding;
  };
  const Case cases[] = {
      {{"1", "0", "10"}, 11000, 0},        // all of it
      {{"1", "0", "11", "0"}, 10000, 10},  // more than held
      {{"1", "0", "-2", "4"}, 10400, 6},   {{"1", "0", "2.5"}, 10250, 7.5f},
      {{"1", "", "1e39", "0"}, 10000, 10},  // empty line buys none
  };
  for (const Case& c : cases) {
    Turn turn(c.lines);
    turn.t.state().holdings[1][1] = 10;
    turn.Play();
    EXPECT_EQ(turn.Money(), c.money) << c.lines[2];
    EXPECT_EQ(turn.Holding(1), c.holding) << c.lines[2];
  }
}

TEST(TradingDialogue, NoSharesMeansSellingUntilZero) {
  Turn turn({"1", "0", "1", "5", "0"});
  turn.Play();
  EXPECT_EQ(turn.Holding(1), 0);
  EXPECT_EQ(turn.Money(), 10000);
}

TEST(TradingDialogue, RefusedAnswersClearTheScreenAfterTheTurn) {
  struct Case {
    std::vector<std::string> lines;
    bool cleared;
  };
  const Case cases[] = {
      {{"1", "0", "5"}, false},                         // tries 2
      {{"1", "0", "999", "5"}, true},                   // tries 3
      {{"1", "1000", "0", "5"}, true},                  // tries 3, the refusal in the buy
      {{"1", "1000", "1000", "1000", "10"}, true},      // tries 4
      {{"1", "1000", "1000", "10"}, false},             // tries 3: a purchase needs 4
      {{"1", "1000", "1000", "1000", "0", "0"}, true},  // bought none: the sale's rule
      {{"1", "10"}, false},
      {{"9", "9", "9", "9", "1", "10"}, false},  // slot answers do not count
  };
  for (const Case& c : cases) {
    Turn turn(c.lines);
    turn.t.state().holdings[1][1] = 10;
    turn.Play();
    EXPECT_EQ(turn.Cleared(), c.cleared) << c.lines.size() << " " << c.lines[1];
  }
}

}  // namespace

}  // namespace tickerhouse
