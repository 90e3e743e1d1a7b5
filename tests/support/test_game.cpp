#include "support/test_game.h"

#include <gtest/gtest.h>

#include "console/chance.h"
#include "core/builtin_data.h"

void ScriptedKeyboard::AddLine(const std::string& line) {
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
  if (ended_) return Key{};
  if (keys_.empty()) {
    const Screen& screen = con->screen;
    const std::optional<std::string> answer =
        Answer(RowText(screen, screen.row).substr(0, screen.col - 1));
    if (!answer) {
      ended_ = true;
      return Key{};
    }
    for (char ch : *answer) keys_.push_back(Key{KeyKind::kChar, static_cast<unsigned char>(ch)});
    keys_.push_back(Key{KeyKind::kEnter, 0});
  }
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

void FakeClock::Sleep(double seconds) {
  slept += seconds;
  now += seconds;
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
  std::string row;
  for (const Cell& cell : screen.cells[screen.row - 1]) row.push_back(static_cast<char>(cell.ch));
  row.erase(row.find_last_not_of(' ') + 1);
  prompts.push_back(row);
}

float DrawFor(int k, int n) { return static_cast<float>((k - 0.5) / n); }

TestGame::TestGame(bool realRandom, std::uint32_t seed) {
  game.state = CreateGameState();
  game.console.keyboard = &keyboard;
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
  BuiltInReader reader;
  for (int i = 0; i < 12; ++i) ReadDataNumber(reader);
  ReadBuiltInData(game.state, reader);
}

void ListSlot(GameState& state, int c, const std::string& name, int sector, float price,
              float dividend) {
  CompanySlot& slot = state.slots[c];
  slot.active = 1;
  slot.companyName = name;
  slot.sectorIndex = sector;
  slot.price = price;
  slot.dividend = dividend;
}

std::string RowText(const Screen& screen, int row) {
  std::string text;
  for (const Cell& cell : screen.cells[row - 1]) text.push_back(static_cast<char>(cell.ch));
  return text;
}

int CellColour(const Screen& screen, int row, int col) { return screen.cells[row - 1][col - 1].colour; }

std::string ScreenText(const Screen& screen) {
  std::string text;
  for (int row = 1; row <= kScreenRows; ++row) {
    std::string line = RowText(screen, row);
    line.erase(line.find_last_not_of(' ') + 1);
    if (row > 1) text += "\n";
    text += line;
  }
  return text;
}
