// What the tests of the saved game share: a folder of its own for each test,
// games made to be saved in it, and file systems that fail on purpose.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "console/platform.h"
#include "console/screen.h"
#include "core/game_state.h"
#include "store/record_file.h"
#include "support/faulty_store.h"
#include "support/temp_folder.h"
#include "support/test_game.h"

namespace tickerhouse {

// Every save test has a folder of its own for the saves, removed after it.
class SaveFolderTest : public testing::Test {
 protected:
  TempFolder folder;

  // A game that has run a while: awkward state in every field, a 600-day
  // history, the generator moved on, an odd colour.
  void MakeAwkwardGame(TestGame& t);
  // A small game, as a first day would save it.
  void MakeSmallGame(TestGame& t);
};

// The next n draws of the game's generator.
std::vector<float> NextDraws(TestGame& t, int n);

// The rows of a message, trailing blanks cut, joined as the words were.
std::string MessageRows(const Screen& screen);

// The game's process ends: its hold on its save goes with it.
void EndRun(TestGame& t);

// A day on: what the next day's save holds.
void NextDay(GameState& s);

// What a folder holds while a game has saved and runs on.
inline const std::vector<std::string> kSaveHeld = {"TICKR4.SAV", "TICKR4.SAV.lock"};

// The real file system, with renames that fail.
struct NoRenames : FaultyStore {
  NoRenames() { Fail("rename", std::strerror(EACCES)); }
};

// The notices a display is given, in order.
class NoticeRecorder : public Display {
 public:
  std::vector<std::string> notices;
  void Notice(std::string_view text) override { notices.emplace_back(text); }
};

}  // namespace tickerhouse
