#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "console/input.h"
#include "flow/start_up.h"
#include "support/test_game.h"
#include "traders/floor_view.h"
#include "traders/strategy.h"
#include "traders/trader_keyboard.h"
#include "turn/trading_dialogue.h"
#include "turn/trading_floor.h"

namespace tickerhouse {

namespace {

// The person's keys: lines for the person's prompts, and keys typed while a
// computer answers (handed out by KeyWithin, one a call).
class PersonKeys : public Keyboard {
 public:
  ScriptedKeyboard lines;
  std::deque<Key> typedMeanwhile;
  int reads = 0;
  Key ReadKey() override {
    ++reads;
    return lines.ReadKey();
  }
  std::optional<Key> KeyWithin(double) override {
    if (typedMeanwhile.empty()) return std::nullopt;
    const Key key = typedMeanwhile.front();
    typedMeanwhile.pop_front();
    return key;
  }
};

// Every answer as typed, and how often a page was shown.
class Answers : public Display {
 public:
  std::vector<std::string> lines;
  std::vector<Screen> screens;
  int pages = 0;
  void BeforeAnswer(const Screen& s) override { screens.push_back(s); }
  void AfterAnswer(const Screen&, std::string_view line) override { lines.emplace_back(line); }
  void ShowPage(const Screen&) override { ++pages; }
};

class OnePage : public PageSource {
 public:
  bool WritePage(KeyKind, int number, Screen&) override { return number == 1; }
};

// A trading day of Ann (the person, seat 1) and one computer (seat 2):
// Ann passes, then the computer trades.
struct Day {
  TestGame t;
  PersonKeys person;
  Answers answers;
  TraderKeyboard traders;

  explicit Day(bool noDelay = true) : t(true), traders(person, t.clock, t.game.seed, 1, noDelay) {
    t.LoadBuiltInData();
    GameState& s = t.state();
    s.numPlayers = 2;
    s.day = 6;
    s.daysToDividend = 2;
    s.players[1].playerName = "Ann";
    s.players[1].money = 10000;
    s.players[2].playerName = ComputerName(1);
    s.players[2].money = 5000;
    ListSlot(s, 1, "Abel Oil Company", 1, 100, 2.0f).volatility = 3;
    ListSlot(s, 2, "Bray Gas Company", 4, 92, 2.6f).volatility = 4;
    ListSlot(s, 3, "Cole Steel Company", 3, 79, 3.1f).volatility = 2;  // too cheap to buy
    ListSlot(s, 5, "Dunn Car Company", 2, 110, 1.5f).volatility = 5;
    s.holdings[1][2] = 20;  // the computer's, of slot 1
    s.holdings[5][1] = 7;   // Ann's, of slot 5
    t.con().keyboard = &traders;
    t.con().displays = {&traders, &answers};
    person.lines.AddLine("0");
  }
  void Play() {
    for (int p = 1; p <= t.state().numPlayers; ++p) {
      ComputeYields(t.state());
      TradingFloorScreen(t.game);
      PlayerTrade(t.game, p);
    }
  }
  // The computer's answers (after Ann's pass).
  std::vector<std::string> ComputerLines() const {
    return std::vector<std::string>(answers.lines.begin() + 1, answers.lines.end());
  }
};

TEST(Traders, ReadsTheFloorAsItShows) {
  Day day;
  // A slot that closed keeps its name and price, drawn black on black.
  ListSlot(day.t.state(), 4, "Hidden Retail Company", 7, 150, 4).active = 0;
  day.t.state().slots[4].sectorIndex = 0;
  day.Play();
  FloorView floor;
  ASSERT_GE(day.answers.screens.size(), 2u);
  const Screen& turn = day.answers.screens[1];
  ASSERT_TRUE(OpensTurn(turn));
  ASSERT_TRUE(ReadFloor(turn, &floor));
  EXPECT_EQ(floor.day, 6);
  EXPECT_EQ(floor.daysToDividend, 2);
  EXPECT_EQ(floor.players, 2);
  EXPECT_EQ(floor.names[1], "Ann");
  EXPECT_EQ(floor.trader, ComputerName(1));
  EXPECT_EQ(floor.cash, 5000);
  EXPECT_TRUE(floor.slots[2].listed);
  EXPECT_EQ(floor.slots[2].name, "Bray Gas Company");
  EXPECT_EQ(floor.slots[2].price, 92);
  EXPECT_FLOAT_EQ(floor.slots[2].dividend, 2.6f);
  EXPECT_FALSE(floor.slots[4].listed);
  EXPECT_EQ(floor.slots[4].price, 0);
  EXPECT_FALSE(floor.slots[6].listed);
  EXPECT_EQ(floor.holdings[2][1], 20);
  EXPECT_EQ(floor.holdings[1][5], 7);
  EXPECT_EQ(floor.holdings[2][5], 0);
  // Ann's turn opened the day; her pass is no computer's answer.
  EXPECT_TRUE(OpensTurn(day.answers.screens[0]));
  EXPECT_EQ(day.answers.lines[0], "0");
}

TEST(Traders, HiddenStateChangesNoAnswer) {
  Day a;
  Day b;
  // What no screen shows: volatility, the overvalued streak, the dividend
  // trend behind the dividend, and a closed slot's name and price.
  for (int c = 1; c <= 8; ++c) {
    b.t.state().slots[c].volatility = 6;
    b.t.state().slots[c].overvaluedStreak = 6;
    b.t.state().slots[c].dividendTrend = -3;
  }
  ListSlot(b.t.state(), 4, "Zeal Retail Company", 7, 60, 9).active = 0;
  b.t.state().slots[4].sectorIndex = 0;
  a.Play();
  b.Play();
  ASSERT_EQ(a.answers.screens.size(), b.answers.screens.size());
  // The same screens, as they show (the closed slot's glyphs are black).
  for (std::size_t i = 0; i < a.answers.screens.size(); ++i) {
    for (int row = 1; row <= kScreenRows; ++row) {
      EXPECT_EQ(VisibleRow(a.answers.screens[i], row), VisibleRow(b.answers.screens[i], row));
    }
  }
  EXPECT_EQ(a.answers.lines, b.answers.lines);
  // The computer did trade: it bought the best safe yield (slot 2).
  EXPECT_EQ(a.ComputerLines(), (std::vector<std::string>{"2", "54"}));
  EXPECT_EQ(a.t.state().holdings[2][2], 54);
}

TEST(Traders, KeysTypedMeanwhileAreDroppedAndPagesOpen) {
  Day quiet;
  quiet.Play();
  Day busy;
  OnePage page;
  busy.t.con().pages = &page;
  busy.person.typedMeanwhile = {Key{KeyKind::kChar, '7'}, Key{KeyKind::kEnter, 0},
                                Key{KeyKind::kHelp, 0}, Key{KeyKind::kBackspace, 0}};
  // The page is up until the person's Esc; the computer waits for it.
  busy.person.lines.AddKey(Key{KeyKind::kEscape, 0});
  busy.Play();
  EXPECT_EQ(busy.answers.lines, quiet.answers.lines);
  EXPECT_EQ(busy.answers.pages, 1);
  EXPECT_TRUE(busy.person.lines.Empty());
  EXPECT_TRUE(busy.person.typedMeanwhile.empty());
  ExpectSameSave(busy.t.game, quiet.t.game);
}

TEST(Traders, AnswersAtAPaceButNotWithNoDelay) {
  Day paced(false);
  paced.Play();
  // "2" and "54", each a moment to think and a pause between keys.
  EXPECT_GE(paced.t.clock.slept, 2 * 0.6 + 3 * 0.12);
  EXPECT_LT(paced.t.clock.slept, 5);
  Day quick(true);
  quick.Play();
  EXPECT_EQ(quick.t.clock.slept, 0);
  EXPECT_EQ(quick.answers.lines, paced.answers.lines);
}

// Start-up with K computers: who types the count and the names.
// Then a pause: the person's when one plays, else the computers'.
struct Registration {
  int computers;
  std::vector<std::string> personLines;
  std::vector<std::string> names;
  bool personPlays;
};

TEST(Traders, WhoRegisters) {
  const Registration cases[] = {
      {6,
       {},
       {"Computer Trader 1", "Computer Trader 2", "Computer Trader 3", "Computer Trader 4",
        "Computer Trader 5", "Computer Trader 6"},
       false},
      {2, {"3", "Ann"}, {"Ann", "Computer Trader 1", "Computer Trader 2"}, true},
      // A refused count and an empty name are the person's, and change no seat.
      {1, {"9", "2", "", "Ann"}, {"Ann", "Computer Trader 1"}, true},
      // With K at least the players, the person only counts them.
      {4, {"2"}, {"Computer Trader 1", "Computer Trader 2"}, false},
  };
  for (const Registration& r : cases) {
    TestGame t(true, 11);
    PersonKeys person;
    for (const std::string& line : r.personLines) person.lines.AddLine(line);
    person.lines.AddLine("the person's");
    TraderKeyboard traders(person, t.clock, t.game.seed, r.computers, true);
    t.con().keyboard = &traders;
    t.con().displays = {&traders};
    StartUp(t.game, 11);
    ASSERT_EQ(t.state().numPlayers, static_cast<int>(r.names.size())) << r.computers;
    for (int p = 1; p <= t.state().numPlayers; ++p) {
      EXPECT_EQ(t.state().players[p].playerName, r.names[p - 1]) << r.computers << " seat " << p;
      EXPECT_LE(t.state().players[p].playerName.size(), 20u);
    }
    const std::string pause = ReadAnswerLine(t.con(), "Press RETURN to continue", false);
    EXPECT_EQ(pause, r.personPlays ? "the person's" : "") << r.computers;
    EXPECT_TRUE(person.lines.Empty() == r.personPlays) << r.computers;
  }
}

// The strategy on floors made up for the case: seat 1 holds `held` of
// slot 1; slots 1 to 3 are listed.
struct Case {
  const char* what;
  int daysToDividend;
  float cash;
  float held;
  float prices[4];
  float dividends[4];
  TradePlan expected;
};

TEST(Traders, Strategy) {
  const Case cases[] = {
      {"a holding under 77p is sold before tonight's test",
       2,
       0,
       30,
       {0, 76, 100, 100},
       {0, 1, 2, 2},
       {TradeKind::kSell, 1, 30}},
      {"on a dividend day one at 77p is kept for its dividend",
       0,
       0,
       30,
       {0, 77, 100, 100},
       {0, 2.5f, 2, 2},
       {}},
      {"under 77p it goes even on a dividend day",
       0,
       0,
       30,
       {0, 76, 100, 100},
       {0, 2.5f, 2, 2},
       {TradeKind::kSell, 1, 30}},
      {"spare cash buys the best safe yield",
       3,
       1000,
       0,
       {0, 100, 90, 81},
       {0, 2, 2.5f, 4},
       {TradeKind::kBuy, 2, 11}},
      {"no buy-back candidate is bought",
       3,
       1000,
       0,
       {0, 97, 100, 100},
       {0, 1.0f, 1.5f, 0.3f},
       {TradeKind::kBuy, 2, 10}},
      {"nothing safe: the cash waits", 3, 1000, 0, {0, 97, 81, 100}, {0, 1.0f, 3, 0.3f}, {}},
      {"before the dividend day, a poor yield makes way",
       2,
       50,
       10,
       {0, 100, 100, 100},
       {0, 1.5f, 2.5f, 2},
       {TradeKind::kSell, 1, 10}},
      {"not on the dividend day", 0, 50, 10, {0, 100, 100, 100}, {0, 1.5f, 2.5f, 2}, {}},
      {"a coming buy-back makes way for any yield",
       1,
       50,
       10,
       {0, 98, 100, 100},
       {0, 1.05f, 1.1f, 1.1f},
       {TradeKind::kSell, 1, 10}},
      {"the best yield held: nothing to do", 1, 50, 10, {0, 100, 100, 100}, {0, 3, 2.5f, 2}, {}},
  };
  for (const Case& c : cases) {
    FloorView floor;
    floor.day = 5;
    floor.daysToDividend = c.daysToDividend;
    floor.players = 1;
    floor.cash = c.cash;
    floor.holdings[1][1] = c.held;
    for (int s = 1; s <= 3; ++s) floor.slots[s] = SlotView{true, "", c.prices[s], c.dividends[s]};
    MersenneRandom own(1);
    const TradePlan plan = ComputerTrade(floor, 1, own);
    EXPECT_EQ(plan.kind, c.expected.kind) << c.what;
    EXPECT_EQ(plan.slot, c.expected.slot) << c.what;
    EXPECT_EQ(plan.shares, c.expected.shares) << c.what;
  }
}

}  // namespace

}  // namespace tickerhouse
