/*
 * Stands in for the machine around a game: keyboards turn text into keys, the clock and random
 * source give set values, and displays record the screen when an answer is due. TestGame's
 * constructor wires these into the console. The remaining helpers read screen cells back as text
 * and compare two games through their saved text.
 */
#include "support/test_game.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "console/devices.h"
#include "core/builtin_data.h"
#include "flow/saved_game.h"
#include "support/saved_game_text.h"

namespace tickerhouse {

void ScriptedKeyboard::AddLine(const std::string& line) {
  // Through unsigned char, so that code page 437 bytes above 127 do not turn negative.
  for (char ch : line) keys_.push_back(Key{KeyKind::kChar, static_cast<unsigned char>(ch)});
  keys_.push_back(Key{KeyKind::kEnter, 0});
}

Key ScriptedKeyboard::ReadKey() {
  if (keys_.empty()) return Key{KeyKind::kEnd, 0};
  Key key = keys_.front();
  keys_.pop_front();
  return key;
}

Key PromptKeyboard::ReadKey() {
  // The end is lasting: after one nullopt, Answer is not called again.
  if (ended_) return Key{};
  if (keys_.empty()) {
    const Screen& screen = con->screen;
    // Columns count from 1, so a cursor in column 8 leaves the first 7 characters as the prompt.
    // `con` must be set before the first key is read.
    const std::optional<std::string> answer =
        Answer(RowText(screen, screen.row).substr(0, screen.col - 1));
    if (!answer) {
      ended_ = true;
      return Key{};
    }
    for (char ch : *answer) keys_.push_back(Key{KeyKind::kChar, static_cast<unsigned char>(ch)});
    // Enter is queued even for an empty answer, so front() below has a key to take.
    keys_.push_back(Key{KeyKind::kEnter, 0});
  }
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

void FakeClock::Sleep(double seconds) {
  slept += seconds;
  now += seconds;
  // One subtraction is enough for sleeps of up to a day: 86390 plus 20 gives 10, while `slept`
  // still grows by the full 20.
  if (now >= 86400) now -= 86400;
}

float ScriptedRandom::Unit() {
  ++draws;
  if (values.empty()) {
    ADD_FAILURE() << "draw " << draws << " was not scripted";
    return 0;
  }
  float v = values.front();
  values.pop_front();
  return v;
}

void PromptRecorder::BeforeAnswer(const Screen& screen) {
  prompts.push_back(TrimmedRow(screen, screen.row));
}

const Screen& ScreenAtAnswers::Last() const {
  // Static, so that the reference returned outlives the call.
  static const Screen kBlank;
  if (screens.empty()) {
    ADD_FAILURE() << "no answer was asked for";
    return kBlank;
  }
  return screens.back();
}

float DrawFor(int k, int n) {
  // For k = 3 and n = 10 this gives 0.25, the middle of 0.2 to 0.3, so float rounding cannot push
  // the draw into a neighbouring interval.
  return static_cast<float>((k - 0.5) / n);
}

TestGame::TestGame(bool realRandom, std::uint32_t seed) {
  game.state = CreateGameState();
  // The game holds the addresses of this object's own members, so a TestGame must stay where it
  // was built.
  game.console.keyboard = &keyboard;
  game.store = &realStore;
  game.console.clock = &clock;
  game.console.calendar = &calendar;
  if (realRandom) {
    real = std::make_unique<MersenneRandom>(seed);
    game.console.random = real.get();
  } else {
    game.console.random = &scripted;
  }
  game.console.displays.push_back(&recorder);
  game.console.noDelay = false;
}

void TestGame::LoadBuiltInData() {
  ReadBuiltInData(game.state);
}

CompanySlot& ListSlot(GameState& state, int c, const std::string& name, int sector, float price,
                      float dividend) {
  CompanySlot& slot = state.slots[c];
  slot.active = 1;
  slot.companyName = name;
  slot.sectorIndex = sector;
  slot.price = price;
  slot.dividend = dividend;
  return slot;
}

namespace {

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    // Without a further LF, find gives npos and min cuts it to the text's end, so "a\nb" yields
    // "a" and "b". A final LF adds no empty line.
    const std::size_t end = std::min(text.find('\n', at), text.size());
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

}  // namespace

void ExpectSameSave(const Game& a, const Game& b) {
  const std::string x = SavedGameText(a);
  const std::string y = SavedGameText(b);
  // Two games that cannot be saved would both give "" and pass as equal, so empty texts fail
  // first.
  ASSERT_FALSE(x.empty()) << "the first game cannot be saved";
  ASSERT_FALSE(y.empty()) << "the second game cannot be saved";
  if (x == y) return;
  const std::vector<std::string> xs = SplitLines(x);
  const std::vector<std::string> ys = SplitLines(y);
  int shown = 0;
  // Stops after ten differing lines or at the end of the shorter text; the size check below
  // catches a missing tail.
  for (std::size_t i = 0; i < xs.size() && i < ys.size() && shown < 10; ++i) {
    if (xs[i] == ys[i]) continue;
    ADD_FAILURE() << "saved line " << i + 1 << ": \"" << xs[i] << "\" against \"" << ys[i] << "\"";
    ++shown;
  }
  EXPECT_EQ(xs.size(), ys.size()) << "saved lines";
}

std::string RowText(const Screen& screen, int row) {
  std::string text;
  for (const Cell& cell : screen.cells[row - 1]) text.push_back(static_cast<char>(cell.ch));
  return text;
}

std::string TrimmedRow(const Screen& screen, int row) {
  std::string text = RowText(screen, row);
  // On a blank row the search gives npos, and adding 1 wraps it to 0, so the whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

int CellColour(const Screen& screen, int row, int col) {
  return screen.cells[row - 1][col - 1].colour;
}

std::string ScreenText(const Screen& screen) {
  std::string text;
  for (int row = 1; row <= kScreenRows; ++row) {
    if (row > 1) text += "\n";
    text += TrimmedRow(screen, row);
  }
  return text;
}

std::string ScreenShot(const Screen& screen) {
  std::string shot = ScreenText(screen) + "\n";
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col)
      shot.push_back(static_cast<char>('a' + CellColour(screen, row, col)));
    shot += "\n";
  }
  return shot + std::to_string(screen.row) + " " + std::to_string(screen.col) + " " +
         std::to_string(screen.colour);
}

}  // namespace tickerhouse
