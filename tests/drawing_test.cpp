// Screens draw the state as it stands and change none of it: whatever a
// screen shows is worked out before it is shown.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "records/stats_book.h"
#include "support/saved_game_text.h"
#include "support/test_game.h"
#include "turn/trading_floor.h"

namespace tickerhouse {

namespace {

struct DrawCase {
  const char* name;
  std::function<void(TestGame&)> draw;
};

void PrintTo(const DrawCase& c, std::ostream* os) {
  *os << c.name;
}

// The saved game's text without what drawing may change: the current colour,
// the generator (the stripe draws) and the checksum over both.
std::string StateText(const Game& g) {
  std::istringstream in(SavedGameText(g));
  std::string kept, line;
  while (std::getline(in, line)) {
    if (line.starts_with("colour ") || line.starts_with("random ") || line.starts_with("check "))
      continue;
    kept += line + "\n";
  }
  return kept;
}

class DrawingChangesNoState : public testing::TestWithParam<DrawCase> {};

TEST_P(DrawingChangesNoState, SavedTextIsTheSameAfterTheDraw) {
  TestGame t(/*realRandom=*/true);
  t.LoadBuiltInData();
  GameState& s = t.state();
  s.day = 4;
  s.daysToDividend = 0;  // the floor shows yields
  s.numPlayers = 2;
  s.players[1].playerName = "Ann";
  s.players[2].playerName = "Bob";
  ListSlot(s, 1, "Cowey Oil Company", 1, 100, 2.0f);
  ListSlot(s, 2, "Greaves Electricity Company", 3, 250, 5.5f);
  s.slots[1].yieldPercent = 7;  // not what the price and dividend give
  StatsBook& book = s.stats;
  book.slot[6].value = 4;
  book.slot[20].value = 10;
  book.slot[7].value = 99;  // not the average of the two above
  const std::string before = StateText(t.game);
  GetParam().draw(t);
  EXPECT_EQ(StateText(t.game), before);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, DrawingChangesNoState,
    testing::Values(DrawCase{"TradingFloor", [](TestGame& t) { TradingFloorScreen(t.game); }},
                    DrawCase{"Statistics", [](TestGame& t) { ShowStatistics(t.game); }}),
    [](const testing::TestParamInfo<DrawCase>& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace tickerhouse
