#include "console/plain_mode.h"

#include <string>

#include "base/cp437.h"
#include "base/limits.h"
#include "console/screen.h"

namespace tickerhouse {

std::string PlainScreenText(const Screen& screen) {
  int lastRow = 0;
  int lastCol[kScreenRows] = {};
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      if (!ShowsBlank(screen.cells[r][c])) lastCol[r] = c + 1;
    }
    if (lastCol[r] > 0) lastRow = r + 1;
  }
  std::string text;
  for (int r = 0; r < lastRow; ++r) {
    for (int c = 0; c < lastCol[r]; ++c) {
      const Cell& cell = screen.cells[r][c];
      AppendUtf8(text, ShowsBlank(cell) ? U' ' : Cp437Glyph(cell.ch));
    }
    text.push_back('\n');
  }
  text.push_back('\n');
  return text;
}

// Each frame, and each notice, is built whole and goes out in one write.
void PlainDisplay::BeforeAnswer(const Screen& screen) {
  const std::string frame = PlainScreenText(screen);
  out_.Write(frame);
}

void PlainDisplay::Notice(std::string_view text) {
  if (err_ == nullptr) return;
  const std::string line = "tickerhouse: " + std::string(text) + "\n";
  err_->Write(line);
}

std::deque<Key> LineKeys(const std::string& line) {
  std::deque<Key> keys;
  std::size_t i = 0;
  while (i < line.size()) {
    char32_t ch = 0;
    const std::size_t length = DecodeUtf8(line, i, ch);
    // A byte that does not begin a character is dropped alone.
    i += length == 0 ? 1 : length;
    const long cp = length == 0 ? -1 : static_cast<long>(ch);
    if (cp == 8 || cp == 127) {
      keys.push_back(Key{KeyKind::kBackspace, 0});
      continue;
    }
    if (cp < 32) continue;  // not UTF-8, or a control code
    const int code = UnicodeToCp437(static_cast<char32_t>(cp));
    if (code < 32 || code == 127) continue;  // lacking in code page 437
    keys.push_back(Key{KeyKind::kChar, static_cast<unsigned char>(code)});
  }
  keys.push_back(Key{KeyKind::kEnter, 0});
  return keys;
}

bool PlainKeyboard::ReadLine() {
  // An answer holds at most 255 characters; past the kept bytes a line can
  // only be pasted junk, so the rest is read and dropped, never held.
  std::string line;
  // A last line without LF still counts; nothing at all is the end.
  if (!in_.ReadLine(kMaxLineBytes, &line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  pending_ = LineKeys(line);
  return true;
}

Key PlainKeyboard::ReadKey() {
  if (pending_.empty() && !ended_ && !ReadLine()) ended_ = true;
  if (ended_ && pending_.empty()) return Key{KeyKind::kEnd, 0};
  const Key key = pending_.front();
  pending_.pop_front();
  return key;
}

}  // namespace tickerhouse
