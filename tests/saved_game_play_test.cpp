// Saving while the game is played: each day's save, a save that fails and
// what the player is told, games that share a folder, and a resumed game
// that goes on exactly as the uninterrupted one.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <string>
#include <vector>

#include "console/input.h"
#include "console/screen.h"
#include "core/game.h"
#include "flow/day_loop.h"
#include "flow/saved_game.h"
#include "flow/start_up.h"
#include "store/held_lock.h"
#include "store/record_file.h"
#include "support/saved_games.h"

namespace tickerhouse {

namespace {

class SaveInPlay : public SaveFolderTest {};

}  // namespace

TEST_F(SaveInPlay, AutosaveDrawsNothingAndShowsNothing) {
  TestGame t(true, 7);
  MakeSmallGame(t);
  PrintText(t.con(), "what the screen held");
  SetColour(t.con(), 12);
  const std::string before = t.real->StateText();
  const std::string screenBefore = ScreenText(t.con().screen);
  const Screen shown = t.con().screen;

  AutosaveGame(t.game);
  AutosaveGame(t.game);  // and again over the first

  EXPECT_EQ(t.real->StateText(), before);
  EXPECT_EQ(ScreenText(t.con().screen), screenBefore);
  EXPECT_EQ(t.con().screen.row, shown.row);
  EXPECT_EQ(t.con().screen.col, shown.col);
  EXPECT_EQ(t.con().screen.colour, 12);
  EXPECT_EQ(folder.Names(), kSaveHeld);
}

TEST_F(SaveInPlay, FailedAutosaveIsToldAtOnceAndKeepsTheLastDay) {
  TestGame t(true, 7);
  MakeSmallGame(t);
  NoticeRecorder notices;
  t.con().displays.push_back(&notices);
  AutosaveGame(t.game);
  const std::string first = GetBytes(folder.File("TICKR4.SAV"));
  EXPECT_TRUE(notices.notices.empty());

  NoRenames faulty;
  t.game.store = &faulty;
  const std::string told = "Could not save TICKR4.SAV: Permission denied; the game goes on unsaved";
  NextDay(t.state());
  AutosaveGame(t.game);
  EXPECT_EQ(notices.notices, std::vector<std::string>{told});
  // The game's screen stays as it was: the notice is over it, not in it.
  EXPECT_EQ(ScreenText(t.con().screen), std::string(24, '\n'));
  EXPECT_TRUE(t.game.records.status.ok());
  // The day before of this same game is the best point to go on from.
  EXPECT_EQ(GetBytes(folder.File("TICKR4.SAV")), first);
  EXPECT_EQ(folder.Names(), kSaveHeld);

  // Told once while saving keeps failing, and again once it failed anew.
  NextDay(t.state());
  AutosaveGame(t.game);
  EXPECT_EQ(notices.notices.size(), 1u);
  t.game.store = &t.realStore;
  NextDay(t.state());
  AutosaveGame(t.game);
  EXPECT_EQ(notices.notices.size(), 1u);
  t.game.store = &faulty;
  NextDay(t.state());
  AutosaveGame(t.game);
  EXPECT_EQ(notices.notices, (std::vector<std::string>{told, told}));
}

TEST_F(SaveInPlay, FailingNewGameNeverLeavesTheDeclinedSaveAsItsOwn) {
  {
    TestGame earlier(true, 7);
    MakeSmallGame(earlier);
    AutosaveGame(earlier.game);
  }
  TestGame t(true, 8);
  t.game.dataDir = folder.path;
  t.Lines({"N"});
  ASSERT_FALSE(OfferSavedGame(t.game, ResumeChoice::kAsk));
  NoRenames faulty;
  t.game.store = &faulty;
  MakeSmallGame(t);
  t.state().players[1].playerName = "Cy";
  AutosaveGame(t.game);
  // The players replaced that game; it must not come back as this one.
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"TICKR4.SAV.lock"});
  EndRun(t);
  TestGame next(true, 7);
  next.game.dataDir = folder.path;
  EXPECT_FALSE(OfferSavedGame(next.game, ResumeChoice::kResume));
}

TEST_F(SaveInPlay, ResumedGameThatFailsToSaveKeepsItsSave) {
  {
    TestGame earlier(true, 7);
    MakeSmallGame(earlier);
    AutosaveGame(earlier.game);
  }
  const std::string bytes = GetBytes(folder.File("TICKR4.SAV"));
  TestGame t(true, 8);
  t.game.dataDir = folder.path;
  ASSERT_TRUE(OfferSavedGame(t.game, ResumeChoice::kResume));
  NoRenames faulty;
  t.game.store = &faulty;
  AutosaveGame(t.game);
  EXPECT_EQ(GetBytes(folder.File("TICKR4.SAV")), bytes);
}

namespace {

// Plays a whole game by reading each prompt off the screen. Its answers
// depend only on the prompt, the day and how often the prompt came in a row,
// never on how many answers came before, so a resumed game is answered as
// the uninterrupted one was. It keeps a snapshot of every prompt's screen.
class AutoPlayer : public Keyboard, public Display {
 public:
  struct Snapshot {
    int day;
    std::string screen;  // glyphs, colours, cursor and current colour
  };

  AutoPlayer(Game& g, int endOnDay) : g_(g), endOnDay_(endOnDay) {}
  std::vector<Snapshot> snapshots;

  Key ReadKey() override {
    if (keys_.empty()) return Key{KeyKind::kEnd, 0};
    const Key key = keys_.front();
    keys_.pop_front();
    return key;
  }

  void BeforeAnswer(const Screen& screen) override {
    const int day = g_.state.day;
    snapshots.push_back({day, ScreenShot(screen)});
    if (endOnDay_ > 0 && day >= endOnDay_) return;  // the window closes

    const std::string prompt = RowText(screen, screen.row).substr(0, screen.col - 1);
    std::string kind = prompt.substr(0, 12);
    attempt_ = kind == lastKind_ ? attempt_ + 1 : 1;
    lastKind_ = kind;
    if (attempt_ > 30) return;  // lost: end the input rather than loop
    std::string answer;
    if (Has(prompt, "How many players")) {
      answer = "2";
    } else if (Has(prompt, "Name")) {
      answer = g_.state.players[1].playerName.empty() ? "Ann, \x9C"
                                                        "1"
                                                      : "Bob";
    } else if (Has(prompt, "Trade in which")) {
      // The row above names the player.
      const int turn = RowText(screen, screen.row - 1).rfind("Bob", 0) == 0 ? 2 : 0;
      answer = attempt_ == 1 ? std::to_string(1 + (day + turn) % 5) : "0";
    } else if (Has(prompt, "Buy how many")) {
      answer = attempt_ == 1 && day % 3 != 0 ? std::to_string(1 + day % 4) : "0";
    } else if (Has(prompt, "Sell how many")) {
      answer = attempt_ == 1 ? "1" : "0";
    } else if (Has(prompt, "Yes (Y) or No (N)")) {
      answer = day >= 20 ? "Y" : attempt_ == 1 ? "maybe" : "N";
    }
    for (char ch : answer) keys_.push_back(Key{KeyKind::kChar, static_cast<unsigned char>(ch)});
    keys_.push_back(Key{KeyKind::kEnter, 0});
  }

 private:
  static bool Has(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
  }
  Game& g_;
  int endOnDay_;
  std::deque<Key> keys_;
  std::string lastKind_;
  int attempt_ = 0;
};

enum class Start { kFresh, kResume, kLoaded };

// One run of the game `t` in `folder`: from start-up, from the save, or from
// the save already loaded into `t`. A run cut off before its end (endOnDay)
// still holds its save, as a game standing at a prompt does, when `stays`.
std::vector<AutoPlayer::Snapshot> RunGame(TestGame& t, const TempFolder& folder, int endOnDay,
                                          Start start, bool stays = false) {
  t.game.dataDir = folder.path;
  t.con().noDelay = true;
  AutoPlayer player(t.game, endOnDay);
  t.con().keyboard = &player;
  t.con().displays.push_back(&player);
  try {
    if (start != Start::kFresh) {
      if (start == Start::kResume) {
        EXPECT_TRUE(OfferSavedGame(t.game, ResumeChoice::kResume));
      }
      EXPECT_EQ(t.game.seed, 7u);
      DayLoop(t.game, true);
    } else {
      t.game.seed = 7;
      StartUp(t.game, 7);
      DayLoop(t.game);
    }
  } catch (const InputEnded&) {
  }
  if (!stays) EndRun(t);
  t.con().keyboard = &t.keyboard;
  t.con().displays.pop_back();
  return player.snapshots;
}

}  // namespace

TEST_F(SaveInPlay, ResumedGameGoesOnExactlyAsTheUninterruptedOne) {
  // The uninterrupted game plays in a folder of its own.
  TempFolder whole;
  const TempFolder& broken = folder;
  TestGame wholeGame(true, 7);
  TestGame brokenGame(true, 7);
  TestGame resumedGame(true, 7);
  const auto uninterrupted = RunGame(wholeGame, whole, 0, Start::kFresh);
  const GameState& wholeEnd = wholeGame.state();
  ASSERT_EQ(wholeEnd.quitRequested, 1);
  ASSERT_EQ(wholeEnd.day, 20);

  const auto interrupted = RunGame(brokenGame, broken, 9, Start::kFresh);
  ASSERT_EQ(brokenGame.state().day, 9);
  ASSERT_TRUE(Exists(broken.File("TICKR4.SAV")));
  const auto resumed = RunGame(resumedGame, broken, 0, Start::kResume);

  std::size_t day9 = 0;
  while (day9 < uninterrupted.size() && uninterrupted[day9].day < 9) ++day9;
  ASSERT_EQ(interrupted.size(), day9 + 1);  // the first prompt of day 9 found no answer
  ASSERT_EQ(resumed.size(), uninterrupted.size() - day9);
  ASSERT_GT(resumed.size(), 40u);
  for (std::size_t i = 0; i < resumed.size(); ++i) {
    ASSERT_EQ(resumed[i].day, uninterrupted[day9 + i].day) << i;
    ASSERT_EQ(resumed[i].screen, uninterrupted[day9 + i].screen) << "snapshot " << day9 + i;
  }
  EXPECT_NE(wholeEnd.players[1].money, wholeEnd.players[2].money);  // they traded
  ExpectSameSave(wholeGame.game, resumedGame.game);
  // The players stopped: the save went, and the records are the same.
  EXPECT_EQ(broken.Names(), whole.Names());
  EXPECT_FALSE(Exists(broken.File("TICKR4.SAV")));
  for (const std::string& name : whole.Names()) {
    EXPECT_EQ(GetBytes(broken.File(name)), GetBytes(whole.File(name))) << name;
  }
}

namespace {

// Players counted in the statistics book of the folder (slot 6's value).
float PlayersCounted(const TempFolder& folder) {
  return RecordNumber(FileLines(folder.File("TICKR4.TK4")), 12);
}

}  // namespace

TEST_F(SaveInPlay, GameHeldAtAPromptKeepsItsSaveWhileAnotherPlaysToItsEnd) {
  TestGame first(true, 7);
  RunGame(first, folder, 9, Start::kFresh, true);  // stands at a prompt of day 9
  const std::string held = GetBytes(folder.File("TICKR4.SAV"));

  TestGame second(true, 7);
  second.game.dataDir = folder.path;
  // Nothing to offer: the only save is held. The new game saves beside it.
  EXPECT_FALSE(OfferSavedGame(second.game, ResumeChoice::kAsk));
  EXPECT_EQ(ScreenText(second.con().screen), std::string(24, '\n'));
  EXPECT_EQ(second.game.save.name, "TICKR4-2.SAV");
  RunGame(second, folder, 0, Start::kFresh);
  ASSERT_EQ(second.state().quitRequested, 1);
  EXPECT_EQ(GetBytes(folder.File("TICKR4.SAV")), held);
  EXPECT_FALSE(Exists(folder.File("TICKR4-2.SAV")));
  EXPECT_EQ(PlayersCounted(folder), 2);

  // The first game's window closes; its save is offered and goes on.
  EndRun(first);
  TestGame third(true, 7);
  third.game.dataDir = folder.path;
  third.Lines({"Y"});
  ASSERT_TRUE(OfferSavedGame(third.game, ResumeChoice::kAsk));
  EXPECT_EQ(RowText(third.con().screen, 1).substr(0, 39),
            "A game saved on day 9 can be continued.");
  EXPECT_EQ(third.game.save.name, "TICKR4.SAV");
  const auto resumed = RunGame(third, folder, 0, Start::kLoaded);
  ASSERT_FALSE(resumed.empty());
  EXPECT_EQ(resumed.front().day, 9);
  EXPECT_EQ(third.state().quitRequested, 1);
  EXPECT_TRUE(folder.Names() == (std::vector<std::string>{"TICKR4.TK4", "TICKR4.TXT"}))
      << folder.Names().size();
  EXPECT_EQ(PlayersCounted(folder), 4);
}

TEST_F(SaveInPlay, TwoResumesOfOneSaveContinueItOnce) {
  TestGame cut(true, 7);
  RunGame(cut, folder, 9, Start::kFresh);
  TestGame one(true, 7);
  TestGame two(true, 7);
  one.game.dataDir = folder.path;
  two.game.dataDir = folder.path;
  ASSERT_TRUE(OfferSavedGame(one.game, ResumeChoice::kResume));
  // The second finds the save held: a new game, under a name of its own.
  EXPECT_FALSE(OfferSavedGame(two.game, ResumeChoice::kResume));
  EXPECT_EQ(two.state().day, 0);
  EXPECT_EQ(two.game.save.name, "TICKR4-2.SAV");
  EndRun(two);
  RunGame(one, folder, 0, Start::kLoaded);
  EXPECT_EQ(one.state().quitRequested, 1);
  EXPECT_EQ(PlayersCounted(folder), 2);
  TestGame later(true, 7);
  later.game.dataDir = folder.path;
  EXPECT_FALSE(OfferSavedGame(later.game, ResumeChoice::kResume));
}

namespace {

// The real file system, with a disk that fills as the index file grows.
struct FullOnAppend : FaultyStore {
  FullOnAppend() { Fail("append", std::strerror(ENOSPC)); }
};

}  // namespace

TEST_F(SaveInPlay, AFailedIndexAppendKeepsTheLastSaveAndIsWrittenWholeNextDay) {
  TestGame t(true, 7);
  MakeAwkwardGame(t);
  NoticeRecorder notices;
  t.con().displays.push_back(&notices);
  AutosaveGame(t.game);
  for (int d = 0; d < 256; ++d) {
    NextDay(t.state());
    AutosaveGame(t.game);
  }
  const std::string save = GetBytes(folder.File("TICKR4.SAV"));
  FullOnAppend full;
  t.game.store = &full;
  NextDay(t.state());
  AutosaveGame(t.game);  // the day that moves entries to the index file
  EXPECT_EQ(notices.notices,
            std::vector<std::string>{
                "Could not save TICKR4.SAV: No space left on device; the game goes on unsaved"});
  EXPECT_EQ(GetBytes(folder.File("TICKR4.SAV")), save);

  t.game.store = &t.realStore;
  NextDay(t.state());
  AutosaveGame(t.game);
  EndRun(t);
  TestGame u(true, 1);
  u.game.dataDir = folder.path;
  ASSERT_TRUE(OfferSavedGame(u.game, ResumeChoice::kResume));
  ExpectSameSave(t.game, u.game);
}

TEST_F(SaveInPlay, EveryNameHeldIsToldOnceAndWritesNothing) {
  RealStore store;
  std::vector<HeldLock> running(99);
  for (std::size_t n = 0; n < running.size(); ++n) {
    const std::string name = n == 0 ? "TICKR4.SAV" : "TICKR4-" + std::to_string(n + 1) + ".SAV";
    ASSERT_EQ(running[n].Hold(store, folder.File(name + ".lock"),
                              LockOptions{.wait = false, .followLinks = false}),
              LockResult::kHeld)
        << name;
  }
  TestGame t(true, 7);
  MakeSmallGame(t);
  NoticeRecorder notices;
  t.con().displays.push_back(&notices);
  AutosaveGame(t.game);
  NextDay(t.state());
  AutosaveGame(t.game);
  EXPECT_EQ(notices.notices,
            std::vector<std::string>{"Could not save the game: every save name of this folder is "
                                     "held by a running game; the game goes on unsaved"});
  EXPECT_EQ(folder.Names().size(), 99u);  // the lock files alone
}

}  // namespace tickerhouse
