#include "console/plain_mode.h"

#include "console/cp437.h"
#include "console/screen.h"

namespace {

bool IsBlank(unsigned char ch) {
  return ch == 0 || ch == ' ';
}

// Decodes one UTF-8 character at `i`; a malformed or overlong sequence, or a
// surrogate, gives -1 and consumes one byte.
long DecodeUtf8(const std::string& s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  int extra = 0;
  char32_t cp = 0;
  if (b0 < 0x80) {
    ++i;
    return b0;
  } else if (b0 >= 0xC2 && b0 <= 0xDF) {
    extra = 1;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    extra = 2;
    cp = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    extra = 3;
    cp = b0 & 0x07;
  } else {
    ++i;
    return -1;
  }
  if (i + extra >= s.size()) {  // cut short by the end of the line
    ++i;
    return -1;
  }
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return -1;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  const char32_t least[] = {0, 0x80, 0x800, 0x10000};
  if (cp < least[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return -1;
  }
  i += extra + 1;
  return static_cast<long>(cp);
}

}  // namespace

std::string PlainScreenText(const Screen& screen) {
  int lastRow = 0;
  int lastCol[kScreenRows] = {};
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      if (!IsBlank(screen.cells[r][c].ch)) lastCol[r] = c + 1;
    }
    if (lastCol[r] > 0) lastRow = r + 1;
  }
  std::string text;
  for (int r = 0; r < lastRow; ++r) {
    for (int c = 0; c < lastCol[r]; ++c) AppendUtf8(text, Cp437Glyph(screen.cells[r][c].ch));
    text.push_back('\n');
  }
  text.push_back('\n');
  return text;
}

void PlainDisplay::BeforeAnswer(const Screen& screen) {
  out_ << PlainScreenText(screen);
  out_.flush();
}

void PlainDisplay::Notice(std::string_view text) {
  if (err_ == nullptr) return;
  *err_ << "tickerhouse: " << text << "\n";
  err_->flush();
}

std::deque<Key> LineKeys(const std::string& line) {
  std::deque<Key> keys;
  std::size_t i = 0;
  while (i < line.size()) {
    const long cp = DecodeUtf8(line, i);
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
  std::string line;
  // A last line without LF still counts; nothing at all is the end.
  if (!std::getline(in_, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // An answer holds at most 255 characters; past this many bytes a line can
  // only be pasted junk, and its keys would fill memory for nothing.
  if (line.size() > kMostLineBytes) line.resize(kMostLineBytes);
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
