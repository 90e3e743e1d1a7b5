/*
 * Plays start-up from scripted random draws and typed lines, then checks the first companies, the
 * title screen and the answers about players. Draws are used up strictly in order, the companies
 * of slots 1 to 8 before the four stripes, and the helpers queue them in that order. Both draws
 * and lines must be queued before StartUp, which takes them as it goes. The built-in tables are
 * checked separately at the top.
 */
#include "flow/start_up.h"

#include <gtest/gtest.h>

#include "console/input.h"
#include "core/builtin_data.h"
#include "support/test_game.h"

namespace tickerhouse {

TEST(BuiltInData, SurnamesEndAtTheTerminator) {
  TestGame t;
  t.LoadBuiltInData();
  const GameState& s = t.state();
  // Names count from 1, and the "#" that closes the list in entry 337 is not included in the
  // count.
  EXPECT_EQ(s.surnameCount, 336);
  EXPECT_EQ(s.surnames[1], "Abel");
  EXPECT_EQ(s.surnames[336], "Smith");
  EXPECT_EQ(s.surnames[337], "#");
  EXPECT_EQ(s.sectors[7].sectorName, "Retail");
  EXPECT_EQ(s.sectors[7].sectorColour, 6);
  EXPECT_EQ(s.sectors[9].sectorName, "Car");
  EXPECT_EQ(s.sectors[9].sectorColour, 2);
  EXPECT_EQ(s.sectors[10].sectorName, "Unit Trust");
  EXPECT_EQ(s.stats.categoryName[7], "Average Average Profit");
  EXPECT_EQ(s.stats.categoryName[9], "Most profit in one dividend session");
}

namespace {

// Four stripes, on rows 1, 2, 6 and 7, with a draw for each dash: 320 in all.
constexpr int kStripeDraws = 4 * 80;

// Scripts the three draws of a new company: sector, surname, volatility.
void CompanyDraws(TestGame& t, int sector, int surname, int volatility) {
  // The volatilities used here run from 2 to 6, so they are scripted as choice 1 to 5 of five: 6
  // becomes choice 5.
  t.Draws({DrawFor(sector, 9), DrawFor(surname, 336), DrawFor(volatility - 1, 5)});
}

void StripeDraws(TestGame& t) {
  for (int i = 0; i < kStripeDraws; ++i) t.Draws({0.25f});
}

// Slots 1..4 open with companies; slots 5..8 each take one draw first.
void StartUpDraws(TestGame& t, std::initializer_list<float> laterSlots) {
  for (int slot = 1; slot <= 4; ++slot) CompanyDraws(t, slot, slot, 2 + slot % 5);
  for (float r : laterSlots) {
    t.Draws({r});
    // Must use the same limit as the game. Three draws too many or too few here would shift every
    // later one to the wrong use.
    if (r > 0.82f) CompanyDraws(t, 9, 336, 6);
  }
  StripeDraws(t);
}

}  // namespace

TEST(StartUp, FirstCompaniesDrawOnlyForSlotsFiveToEight) {
  TestGame t;
  StartUpDraws(t, {0.9f, 0.5f, 0.82f, 0.83f});
  t.Lines({"1", "Ann"});
  StartUp(t.game, 7);
  const GameState& s = t.state();
  // 12 draws for slots 1 to 4, one each for slots 5 to 8, 6 for the two companies that these
  // bring, and 320 for the stripes: 342.
  EXPECT_EQ(t.scripted.draws, 12 + 4 + 6 + kStripeDraws);
  for (int slot = 1; slot <= 4; ++slot) {
    EXPECT_EQ(s.slots[slot].active, 1) << slot;
    EXPECT_EQ(s.slots[slot].sectorIndex, slot) << slot;
  }
  EXPECT_EQ(s.slots[5].active, 1);
  EXPECT_EQ(s.slots[6].active, 0);
  EXPECT_EQ(s.slots[7].active, 0) << "0.82 itself lists nothing";
  EXPECT_EQ(s.slots[8].active, 1);
  EXPECT_EQ(s.slots[8].companyName, "Smith Car Company");
  EXPECT_EQ(s.creditText.size(), 12u);
  EXPECT_EQ(s.stats.slot[2].value, 30000) << "an empty book starts least money at 30000";
}

TEST(StartUp, TitleScreenRows) {
  TestGame t;
  // Zeros list nothing in slots 5 to 8, so the stripes' draws follow directly.
  StartUpDraws(t, {0, 0, 0, 0});
  t.Lines({"1", "Ann"});
  StartUp(t.game, 7);
  const Screen& screen = t.con().screen;
  for (int row : {1, 2, 6, 7}) EXPECT_EQ(RowText(screen, row), std::string(80, '-')) << row;
  // Draws below one half pick the first colour of each stripe.
  EXPECT_EQ(CellColour(screen, 1, 1), 10);
  EXPECT_EQ(CellColour(screen, 2, 80), 9);
  EXPECT_EQ(CellColour(screen, 6, 40), 9);
  EXPECT_EQ(CellColour(screen, 7, 1), 10);
  // Positions in the string count from 0: the 12 blanks and 22 characters of the title fill 0 to
  // 33, so position 34 is column 35.
  const std::string row4 = RowText(screen, 4);
  EXPECT_EQ(row4.substr(0, 34), std::string(12, ' ') + " Tickerhouse   v 4.12 ");
  EXPECT_NE(row4[34], ' ') << "the credit line starts in column 35";
  EXPECT_EQ(row4.substr(70), std::string(10, ' ')) << "and is 36 characters long";
  EXPECT_EQ(CellColour(screen, 4, 14), 7);
  EXPECT_EQ(RowText(screen, 10).substr(0, 20), "Wheel and deal on th");
  EXPECT_EQ(RowText(screen, 11).substr(60, 10), "up and up!");
  EXPECT_EQ(RowText(screen, 12), std::string(80, ' '));
  EXPECT_EQ(RowText(screen, 13).substr(0, 24), "How many players (1-6):1");
  EXPECT_EQ(CellColour(screen, 13, 1), 7);
  EXPECT_EQ(RowText(screen, 14), std::string(80, ' '));
  EXPECT_EQ(RowText(screen, 15).substr(0, 45), "Human Player's Name (That's you, that is):Ann");
  EXPECT_EQ(CellColour(screen, 15, 1), 10);
}

TEST(StartUp, PlayerCountAskedUntilOneToSix) {
  struct Case {
    std::vector<std::string> answers;
    int players;
  };
  // Only the last answer of each case is accepted. 2.5 gives 2 players but 6.5 is refused, so the
  // range is tested before the fraction is dropped. "3xyz" counts as 3, and 1e39 is beyond what a
  // float can hold.
  const Case cases[] = {
      {{"0", "7", "-1", "abc", "2.5"}, 2},
      {{"6"}, 6},
      {{"", "6.5", "1e39", "1"}, 1},
      {{"0.5", "3xyz"}, 3},
  };
  for (const Case& c : cases) {
    TestGame t;
    StartUpDraws(t, {0, 0, 0, 0});
    for (const auto& a : c.answers) t.keyboard.AddLine(a);
    for (int p = 0; p < c.players; ++p) t.keyboard.AddLine("P" + std::to_string(p));
    StartUp(t.game, 7);
    EXPECT_EQ(t.state().numPlayers, c.players) << c.answers.back();
    // One prompt for each answer, refused or not, and then one for each player's name.
    ASSERT_EQ(t.recorder.prompts.size(), c.answers.size() + c.players);
    for (std::size_t i = 0; i < c.answers.size(); ++i) {
      EXPECT_EQ(t.recorder.prompts[i], "How many players (1-6):") << c.answers[i];
    }
  }
}

TEST(StartUp, NamesAskedUntilNotEmptyAndCutToTwenty) {
  TestGame t;
  StartUpDraws(t, {0, 0, 0, 0});
  // After the count, three answers are refused for player 1: empty, blanks, and ",Bob", whose part
  // before the comma is empty. Leading blanks go before the cut to twenty, or "Exactly twenty
  // chars" would lose its end. Quotes keep a comma inside the name.
  t.Lines({"3", "", "   ", ",Bob", "A name of twenty-five chars", "  Exactly twenty chars",
           "\"Quoted, with comma\""});
  StartUp(t.game, 7);
  const GameState& s = t.state();
  EXPECT_EQ(s.players[1].playerName, "A name of twenty-fiv");
  EXPECT_EQ(s.players[2].playerName, "Exactly twenty chars");
  EXPECT_EQ(s.players[3].playerName, "Quoted, with comma");
  for (int p = 1; p <= 3; ++p) EXPECT_EQ(s.players[p].money, 10000) << p;
  EXPECT_TRUE(t.keyboard.Empty());
}

TEST(StartUp, InputEndingAtAPromptUnwinds) {
  TestGame t;
  StartUpDraws(t, {0, 0, 0, 0});
  // Two players but one name: the second name prompt finds no more input, and the exception must
  // pass out through StartUp.
  t.Lines({"2", "Ann"});
  EXPECT_THROW(StartUp(t.game, 7), InputEnded);
}

}  // namespace tickerhouse
