// Whole games from start-up to the end, on the real generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/input.h"
#include "console/screen_log.h"
#include "flow/day_loop.h"
#include "flow/pages.h"
#include "flow/saved_game.h"
#include "flow/start_up.h"
#include "store/memory_store.h"
#include "support/temp_folder.h"
#include "support/test_game.h"

namespace tickerhouse {

namespace {

// Answers each prompt by the question it asks: two players, Ann and Bob;
// `trade` picks the slot answer, buy and sell answers come from `buy` and
// `sell`, and a question asked again (refused) gets 0. The stop question is
// answered by `stop`; nullopt ends the input.
class Typist : public PromptKeyboard {
 public:
  const GameState* state = nullptr;
  std::function<std::optional<std::string>(int day)> stop;
  std::function<std::string(const GameState&, const std::string& name)> trade =
      [](const GameState&, const std::string&) { return "0"; };
  std::string buy = "0";
  std::string sell = "0";

 protected:
  std::optional<std::string> Answer(const std::string& prompt) override {
    if (++prompts_ > kMostPrompts) {
      ADD_FAILURE() << "the game keeps asking";
      return std::nullopt;
    }
    const Screen& screen = con->screen;
    auto asks = [&](const char* what) { return prompt.find(what) != std::string::npos; };
    // A refused answer brings the same prompt on the next row (or on row 24
    // again, once the rows move up); the next player's turn starts higher.
    const int row = screen.row;
    const bool again =
        prompt == last_ && (row == lastRow_ + 1 || (row == kScreenRows - 1 && lastRow_ == row));
    last_ = prompt;
    lastRow_ = row;
    if (asks("How many players")) return std::string("2");
    if (asks("Name")) return std::string(names_++ == 0 ? "Ann" : "Bob");
    if (asks("Yes (Y) or No (N)")) return stop(state->day);
    if (asks("Trade in which shares"))
      return again ? "0" : trade(*state, RowText(screen, 19).substr(0, 3));
    if (asks("Buy how many")) return again ? "0" : buy;
    if (asks("Sell how many")) return again ? "0" : sell;
    return std::string();
  }

 private:
  static constexpr int kMostPrompts = 20000;
  int names_ = 0;
  int prompts_ = 0;
  std::string last_;
  int lastRow_ = 0;
};

// A game whose files stand in a folder the caller owns.
struct WholeGame {
  TestGame t{true, 7};
  Typist keys;
  ScreenAtAnswers recorder;

  explicit WholeGame(const TempFolder& folder) {
    t.game.dataDir = folder.path;
    keys.con = &t.con();
    keys.state = &t.state();
    t.con().keyboard = &keys;
    t.con().noDelay = true;
    t.con().displays.push_back(&recorder);
  }
  std::size_t Shots() const { return recorder.screens.size(); }
  std::string Shot(std::size_t i) const { return ScreenShot(recorder.screens.at(i)); }
  // Goes on from the save in the folder, as the program does.
  bool Resume() {
    try {
      if (!OfferSavedGame(t.game, ResumeChoice::kResume)) return false;
      DayLoop(t.game, true);
    } catch (const InputEnded&) {
      return false;
    }
    return true;
  }
  // True when the game reached its end; false when the input ended first.
  bool Play() {
    try {
      StartUp(t.game, 7);
      DayLoop(t.game);
    } catch (const InputEnded&) {
      return false;
    }
    return true;
  }
};

// The program builds its Game with no test support: it must start as a fresh
// game, or the pass answer 0 would be refused and day 1 would have no index.
TEST(WholeGame, AGameStartsFresh) {
  Game g;
  EXPECT_EQ(g.state.slots[0].active, 1);
  EXPECT_EQ(g.state.slots[0].price, 100);
  ASSERT_EQ(g.state.indexHistory.size(), 1u);
  EXPECT_EQ(g.state.indexHistory[0], 5000);
}

TEST(WholeGame, PassingEveryTurnForSixHundredDays) {
  TempFolder folder;
  WholeGame w(folder);
  w.keys.stop = [](int day) -> std::optional<std::string> {
    if (day >= 600) return std::nullopt;
    return std::string("N");
  };
  EXPECT_FALSE(w.Play());
  const GameState& s = w.t.state();
  EXPECT_EQ(s.day, 600);
  ASSERT_EQ(s.indexHistory.size(), 601u);
  for (int d = 0; d <= 600; ++d) EXPECT_GT(s.indexHistory[d], 0) << d;
  for (int p = 1; p <= 2; ++p) EXPECT_EQ(s.players[p].money, kStartingCash);
}

// The trades and stop answers of PlayTradingGame, without playing.
void ScriptTradingGame(WholeGame& w) {
  w.keys.stop = [](int day) { return std::optional<std::string>(day >= 100 ? "Y" : "N"); };
  w.keys.trade = [](const GameState& s, const std::string& name) {
    const int c = 1 + (s.day + (name == "Ann" ? 0 : 3)) % 8;
    return s.slots[c].active == 1 && s.day % 3 != 0 ? std::to_string(c) : std::string("0");
  };
  w.keys.buy = "2.5";
  w.keys.sell = "1";
}

// A game with trades, stopped on day 104 and played to its end: each buy is
// of 2.5 shares; once the cash runs short the buy is refused, 0 follows and
// one share is sold.
void PlayTradingGame(WholeGame& w) {
  ScriptTradingGame(w);
  EXPECT_TRUE(w.Play());
}

TEST(WholeGame, ReplayGivesTheSameScreens) {
  TempFolder a, b;
  WholeGame first(a);
  PlayTradingGame(first);
  WholeGame second(b);
  PlayTradingGame(second);
  EXPECT_EQ(first.t.state().day, 104);
  ASSERT_GT(first.Shots(), 300u);
  ASSERT_EQ(first.Shots(), second.Shots());
  for (size_t i = 0; i < first.Shots(); ++i)
    ASSERT_EQ(first.Shot(i), second.Shot(i)) << "snapshot " << i;
  EXPECT_EQ(ScreenText(first.t.con().screen), ScreenText(second.t.con().screen));
  // Someone traded.
  float shares = 0;
  for (int c = 1; c <= kSlots; ++c)
    shares += first.t.state().holdings[c][1] + first.t.state().holdings[c][2];
  EXPECT_GT(shares, 0);
}

// A game whose input ends in the middle of a period (day 30, the second
// player's turn) goes on from the start of that day when resumed, and from
// there shows the very screens of a game that was never interrupted.
TEST(WholeGame, ResumedGameShowsTheScreensOfAnUninterruptedOne) {
  TempFolder wholeFolder, parts;
  WholeGame whole(wholeFolder);
  PlayTradingGame(whole);

  size_t cut = 0;  // snapshots the interrupted game showed before the day it stopped in
  {
    WholeGame broken(parts);
    ScriptTradingGame(broken);
    const auto trade = broken.keys.trade;
    broken.keys.trade = [&](const GameState& s, const std::string& name) {
      // The first prompt of day 30 is the last snapshot taken.
      if (s.day == 30 && cut == 0) cut = broken.Shots() - 1;
      if (s.day == 30 && name == "Bob") throw InputEnded();
      return trade(s, name);
    };
    EXPECT_FALSE(broken.Play());
    EXPECT_EQ(broken.t.state().day, 30);
  }
  ASSERT_TRUE(Exists(parts.File(kSavedGameFile))) << "no game was saved";
  WholeGame resumed(parts);
  ScriptTradingGame(resumed);
  ASSERT_TRUE(resumed.Resume());
  EXPECT_EQ(resumed.t.state().day, 104);

  ASSERT_EQ(resumed.Shots(), whole.Shots() - cut);
  for (size_t i = 0; i < resumed.Shots(); ++i)
    ASSERT_EQ(resumed.Shot(i), whole.Shot(cut + i)) << "snapshot " << i;
  ExpectSameSave(resumed.t.game, whole.t.game);
  // The players stopped: the save is gone.
  EXPECT_FALSE(Exists(parts.File(kSavedGameFile)));
}

// A player who looks at the help and the chart now and then, before an
// answer or half-way through one: before every fifth key, one of a few
// visits to the pages, each closed another way. Keys typed on a page do
// nothing.
class PageVisitor : public Keyboard {
 public:
  explicit PageVisitor(Keyboard& typist) : typist_(typist) {}
  int visits = 0;
  Key ReadKey() override {
    if (pending_.empty()) {
      const Key key = typist_.ReadKey();
      if (key.kind != KeyKind::kEnd && ++keys_ % 5 == 0) {
        const auto& visit = kVisits[visits++ % std::size(kVisits)];
        pending_.assign(visit.begin(), visit.end());
      }
      pending_.push_back(key);
    }
    const Key key = pending_.front();
    pending_.pop_front();
    return key;
  }

 private:
  static constexpr Key kHelp{KeyKind::kHelp, 0}, kChart{KeyKind::kChart, 0};
  static constexpr Key kEsc{KeyKind::kEscape, 0}, kEnter{KeyKind::kEnter, 0};
  static inline const std::vector<Key> kVisits[] = {
      {kHelp, kEsc},
      {kChart, kEnter},
      {kHelp, Key{KeyKind::kChar, '7'}, kChart, Key{KeyKind::kBackspace, 0}, kChart},
      {kChart, kHelp, kHelp},
  };
  Keyboard& typist_;
  std::deque<Key> pending_;
  long keys_ = 0;
};

// Every file of the store's folder with its bytes, read through the store.
std::string StoredFiles(Store& store, const std::string& folder) {
  std::vector<std::string> names;
  EXPECT_TRUE(store.List(folder, &names).ok());
  std::sort(names.begin(), names.end());
  std::string all;
  for (const std::string& name : names) {
    std::unique_ptr<ReadableFile> file;
    EXPECT_TRUE(store.OpenForReading(FolderFile(folder, name), &file).ok()) << name;
    all += name + ":";
    char buffer[4096];
    std::size_t got = 0;
    while (file != nullptr && file->Read(buffer, sizeof buffer, &got).ok() && got > 0)
      all.append(buffer, got);
    all += "\n";
  }
  return all;
}

// Every file of a game goes through its store: two games played one after
// the other on the store in memory end with the very record files of two
// played on disk, and leave nothing on the disk.
TEST(WholeGame, OnTheStoreInMemoryEndsWithTheRecordFilesOfGamesOnDisk) {
  std::string files[2];
  std::vector<std::string> shots[2];
  for (int inMemory = 0; inMemory < 2; ++inMemory) {
    TempFolder folder;
    MemoryStore memory;
    memory.MakeFolder(folder.path);
    for (int stopDay : {28, 31}) {
      WholeGame w(folder);
      ScriptTradingGame(w);
      w.keys.stop = [stopDay](int day) {
        return std::optional<std::string>(day >= stopDay ? "Y" : "N");
      };
      if (inMemory) w.t.game.store = &memory;
      EXPECT_TRUE(w.Play());
      for (std::size_t i = 0; i < w.Shots(); ++i) shots[inMemory].push_back(w.Shot(i));
    }
    if (inMemory) {
      EXPECT_TRUE(folder.Names().empty());
      files[inMemory] = StoredFiles(memory, folder.path);
    } else {
      RealStore disk;
      files[inMemory] = StoredFiles(disk, folder.path);
    }
  }
  for (const char* name : {"TICKR4.TXT:", "TICKR4.TK4:", "TICKR428.TXT:"})
    EXPECT_NE(files[0].find(name), std::string::npos) << name;
  EXPECT_EQ(files[0], files[1]);
  EXPECT_EQ(shots[0], shots[1]);
}

TEST(WholeGame, PagesChangeNeitherTheScreenLogNorTheRecordFiles) {
  StringSink logs[2];
  std::string files[2];
  std::vector<std::string> snapshots[2];
  int visits = 0;
  for (int looking = 0; looking < 2; ++looking) {
    TempFolder folder;
    WholeGame w(folder);
    ScriptTradingGame(w);
    PageVisitor visitor(w.keys);
    if (looking) w.t.con().keyboard = &visitor;
    GamePages pages(w.t.state());
    w.t.con().pages = &pages;
    ScreenLog log(logs[looking], 7);
    w.t.con().displays.push_back(&log);
    EXPECT_TRUE(w.Play());
    for (const char* name : {"TICKR4.TXT", "TICKR4.TK4", "TICKR428.TXT", "TICKR456.TXT"})
      files[looking] += std::string(name) + ":" + GetBytes(folder.File(name)) + "\n";
    for (std::size_t i = 0; i < w.Shots(); ++i) snapshots[looking].push_back(w.Shot(i));
    visits = visitor.visits;
  }
  EXPECT_GT(visits, 100);
  EXPECT_GT(logs[0].text().size(), 100000u);
  EXPECT_EQ(logs[0].text(), logs[1].text());
  EXPECT_EQ(files[0], files[1]);
  EXPECT_EQ(snapshots[0], snapshots[1]);
}

}  // namespace

}  // namespace tickerhouse
