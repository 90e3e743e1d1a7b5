// Scripted devices and a game built on them, for tests: no terminal, no
// clock, no files unless a test asks for a folder.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/platform.h"
#include "flow/game_in_play.h"
#include "store/real_store.h"

namespace tickerhouse {

// Keys from scripted lines (code page 437): each line is typed character by
// character and ended with Enter; then the input ends.
class ScriptedKeyboard : public Keyboard {
 public:
  void AddLine(const std::string& line);
  void AddKey(Key key) { keys_.push_back(key); }
  Key ReadKey() override;
  bool Empty() const { return keys_.empty(); }

 private:
  std::deque<Key> keys_;
};

// Types, at each prompt, the answer a subclass gives for the prompt text (what
// stands before the cursor on its row); nullopt ends the input.
class PromptKeyboard : public Keyboard {
 public:
  Console* con = nullptr;
  Key ReadKey() override;

 protected:
  virtual std::optional<std::string> Answer(const std::string& prompt) = 0;

 private:
  std::deque<Key> keys_;
  bool ended_ = false;
};

// A clock that stands still until slept on; it falls back to 0 at midnight.
class FakeClock : public Clock {
 public:
  double now = 0;
  int reads = 0;
  double slept = 0;
  double Seconds() override {
    ++reads;
    return now;
  }
  void Sleep(double seconds) override;
};

class FixedCalendar : public Calendar {
 public:
  std::string date = "06-15-2026";
  std::string DateText() override { return date; }
};

// Hands out the scripted values in order and counts the draws; past the end
// it reports a failure and gives 0.
class ScriptedRandom : public RandomSource {
 public:
  std::deque<float> values;
  int draws = 0;
  void Seed(std::uint32_t) override {}
  float Unit() override;
};

// A value that makes a draw from 1 to n give k: the middle of k's interval.
float DrawFor(int k, int n);

// Remembers, at every answer, the text of the row the prompt stands on.
class PromptRecorder : public Display {
 public:
  std::vector<std::string> prompts;
  void BeforeAnswer(const Screen& screen) override;
};

// A game on scripted devices. With `realRandom`, a seeded mt19937 is used
// instead of the scripted values.
struct TestGame {
  // The machine's files, in the folder a test gives (game.dataDir); a test
  // may point game.store elsewhere.
  RealStore realStore;
  ScriptedKeyboard keyboard;
  FakeClock clock;
  FixedCalendar calendar;
  ScriptedRandom scripted;
  PromptRecorder recorder;
  std::unique_ptr<RandomSource> real;
  GameInPlay game;

  explicit TestGame(bool realRandom = false, std::uint32_t seed = 7);
  GameState& state() { return game.state; }
  Console& con() { return game.console; }
  void Lines(std::initializer_list<std::string> lines) {
    for (const auto& l : lines) keyboard.AddLine(l);
  }
  void Draws(std::initializer_list<float> values) {
    for (float v : values) scripted.values.push_back(v);
  }
  // The built-in data, as start-up leaves it (surnames, sectors, categories).
  void LoadBuiltInData();
};

// Keeps the whole screen as it stood at every answer.
class ScreenAtAnswers : public Display {
 public:
  std::vector<Screen> screens;
  void BeforeAnswer(const Screen& screen) override { screens.push_back(screen); }
  // The screen of the last answer; a blank one, and a failure, before any.
  const Screen& Last() const;
};

// Lists slot c as a company of the given sector; the other fields stay as
// they were, for the caller to set.
CompanySlot& ListSlot(GameState& state, int c, const std::string& name, int sector, float price,
                      float dividend);

// Compares two games by their whole saved text, line by line so that a
// difference names its field: no field that a save holds goes unchecked.
void ExpectSameSave(const Game& a, const Game& b);

// Row `row` (1..25) of the screen as text (code page 437), trailing blanks kept.
std::string RowText(const Screen& screen, int row);
// The same with trailing blanks cut.
std::string TrimmedRow(const Screen& screen, int row);
// The colour of one cell.
int CellColour(const Screen& screen, int row, int col);
// Rows 1..25 joined with "\n", trailing blanks cut.
std::string ScreenText(const Screen& screen);
// Everything a player sees, to compare two screens: the text, then a letter
// a cell for its colour ('a' is colour 0), then the cursor and the colour.
std::string ScreenShot(const Screen& screen);

}  // namespace tickerhouse
