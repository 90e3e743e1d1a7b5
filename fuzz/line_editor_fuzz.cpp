// Random keys into the line editor: the cursor stays on the screen, a line
// never passes 255 characters, and row 25 is never written, not even by a
// page shown over the game (which fills it).
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/console.h"
#include "console/input.h"
#include "console/platform.h"

using namespace tickerhouse;

namespace {

// Plays the fuzz input as keystrokes, one byte a key, from a buffer it borrows and does not copy.
class BytesKeyboard : public Keyboard {
 public:
  BytesKeyboard(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  Key ReadKey() override {
    // Once the bytes run out, every further read gives kEnd, so a prompt still waiting for Enter
    // cannot wait forever.
    if (next_ >= size_) return Key{KeyKind::kEnd, 0};
    const std::uint8_t byte = data_[next_++];
    switch (byte) {
      case 0:
        return Key{KeyKind::kBackspace, 0};
      case 1:
        return Key{KeyKind::kEscape, 0};
      case 2:
      case 10:
        return Key{KeyKind::kEnter, 0};
      case 3:
        return Key{KeyKind::kHelp, 0};
      case 4:
        return Key{KeyKind::kChart, 0};
      case 5:
        return Key{KeyKind::kPageDown, 0};
      case 6:
        return Key{KeyKind::kPageUp, 0};
      default:
        // Control codes without a case, such as 7 or 27, and bytes from 128 up also arrive as
        // characters.
        return Key{KeyKind::kChar, byte};
    }
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t next_ = 0;
};

class FullPages : public PageSource {
 public:
  bool WritePage(KeyKind key, int number, Screen& page) override {
    // Help has pages up to 2 and any other key up to 1, so paging past the last one is met too.
    if (number > (key == KeyKind::kHelp ? 2 : 1)) return false;
    for (auto& row : page.cells)
      for (Cell& cell : row)
        cell = Cell{static_cast<unsigned char>(key == KeyKind::kHelp ? 'H' : 'C'), 7};
    return true;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  BytesKeyboard keyboard(data, size);
  FullPages pages;
  Console con;
  con.keyboard = &keyboard;
  con.pages = &pages;
  // Byte 0 starts at row 1, and the same byte is then read again as the first key, here Backspace.
  if (size > 0) con.screen.row = 1 + data[0] % kFlowRows;
  try {
    // No exit condition: only InputEnded leaves this loop.
    for (int prompt = 0;; ++prompt) {
      const std::string line = ReadAnswerLine(con, prompt % 2 ? "Sell how many" : "", prompt % 2);
      if (line.size() > 255) __builtin_trap();
      const Screen& s = con.screen;
      if (s.row < 1 || s.row > kFlowRows || s.col < 1 || s.col > kScreenCols) __builtin_trap();
      // Rows count from 1 but cells from 0, so this is the bottom row; an 'H' or 'C' left by a
      // page would trap here.
      for (const Cell& cell : s.cells[kScreenRows - 1]) {
        if (cell.ch != ' ') __builtin_trap();
      }
    }
  } catch (const InputEnded&) {
  }
  return 0;
}
