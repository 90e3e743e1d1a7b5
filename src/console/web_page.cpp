#include "console/web_page.h"

#include <emscripten.h>

#include "base/cp437.h"

namespace tickerhouse {

namespace {

// What the page sends for a key: the kind in the top byte, a Unicode
// character below it. The numbers are shared with web/page.js.
constexpr int kWebChar = 0;
constexpr int kWebBackspace = 1;
constexpr int kWebEscape = 2;
constexpr int kWebEnter = 3;
constexpr int kWebHelp = 4;
constexpr int kWebChart = 5;
constexpr int kWebPageDown = 6;
constexpr int kWebPageUp = 7;

// clang-format off
EM_JS(int, OnWebPage, (), {
  return typeof Module.tickerhousePage === 'object' && Module.tickerhousePage !== null ? 1 : 0;
});

EM_JS(void, ShowOnWebPage, (const std::uint32_t* glyphs, const std::uint8_t* colours, int cells, int row, int col, int asking), {
  Module.tickerhousePage.show(HEAPU32.subarray(glyphs >> 2, (glyphs >> 2) + cells),
                              HEAPU8.subarray(colours, colours + cells), row, col, asking !== 0);
});

EM_JS(void, ShowWebNotice, (const char* text, int length), {
  Module.tickerhousePage.notice(length < 0 ? null : UTF8ToString(text, length));
});

EM_ASYNC_JS(int, NextWebKey, (), {
  return await Module.tickerhousePage.nextKey();
});

// A key already typed, or -1: never waits (the page gets its turn in the
// pauses between the polls).
EM_JS(int, TakeWebKey, (), {
  const page = Module.tickerhousePage;
  return page.takeKey ? page.takeKey() : -1;
});

// Under Node, or in a page without storage, there is nothing to sync.
EM_ASYNC_JS(void, SyncWebStorage, (), {
  if (Module.tickerhousePage && Module.tickerhousePage.sync) await Module.tickerhousePage.sync();
});
// A number for this start of the page, unlike the starts before it.
EM_JS(int, WebStartId, (), {
  return 1 + Date.now() % 999999999;
});
// clang-format on

// The game's key for what the page sent; nothing for a character code page
// 437 lacks.
std::optional<Key> KeyOfWebKey(int key) {
  switch (key >> 24) {
    case kWebBackspace:
      return Key{KeyKind::kBackspace, 0};
    case kWebEscape:
      return Key{KeyKind::kEscape, 0};
    case kWebEnter:
      return Key{KeyKind::kEnter, 0};
    case kWebHelp:
      return Key{KeyKind::kHelp, 0};
    case kWebChart:
      return Key{KeyKind::kChart, 0};
    case kWebPageDown:
      return Key{KeyKind::kPageDown, 0};
    case kWebPageUp:
      return Key{KeyKind::kPageUp, 0};
    case kWebChar: {
      const int code = UnicodeToCp437(static_cast<char32_t>(key & 0xFFFFFF));
      if (code < 32 || code == 127) return std::nullopt;
      return Key{KeyKind::kChar, static_cast<unsigned char>(code)};
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

std::unique_ptr<WebPage> WebPage::Open() {
  if (!OnWebPage()) return nullptr;
  return std::unique_ptr<WebPage>(new WebPage());
}

void WebPage::Show(const Screen& s, bool asking) {
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      const Cell& cell = s.cells[r][c];
      // Black text on the black background is a blank, as on the terminal.
      glyphs_[r * kScreenCols + c] = ShowsBlank(cell) ? U' ' : Cp437Glyph(cell.ch);
      colours_[r * kScreenCols + c] = cell.colour & 31;
    }
  }
  ShowOnWebPage(glyphs_, colours_, kScreenRows * kScreenCols, s.row, s.col, asking ? 1 : 0);
}

void WebPage::Notice(std::string_view text) {
  ShowWebNotice(text.data(), static_cast<int>(text.size()));
  notice_ = true;
}

Key WebPage::ReadKey() {
  for (;;) {
    SyncWebFiles();
    const int key = NextWebKey();
    // The key that takes a notice away does nothing else.
    if (notice_) {
      notice_ = false;
      ShowWebNotice(nullptr, -1);
      continue;
    }
    if (const std::optional<Key> typed = KeyOfWebKey(key)) return *typed;
  }
}

std::optional<Key> WebPage::KeyWithin(double) {
  const int key = TakeWebKey();
  if (key < 0) return std::nullopt;
  // The key that takes a notice away does nothing else.
  if (notice_) {
    notice_ = false;
    ShowWebNotice(nullptr, -1);
    return std::nullopt;
  }
  return KeyOfWebKey(key);
}

void WebClock::Sleep(double seconds) {
  SyncWebFiles();
  emscripten_sleep(seconds > 0 ? static_cast<unsigned>(seconds * 1000) : 0);
}

WebStore::WebStore() : id_(OnWebPage() ? WebStartId() : RealStore::ProcessId()) {}

Status WebStore::SyncFolder(const std::string& folder) {
  const Status synced = RealStore::SyncFolder(folder);
  // A storage that fails is told on the page's bar; the files stand in the
  // page all the same.
  SyncWebFiles();
  return synced;
}

bool WebStore::ProcessRuns(long process) {
  return OnWebPage() ? false : RealStore::ProcessRuns(process);
}

void SyncWebFiles() {
  if (OnWebPage()) SyncWebStorage();
}

}  // namespace tickerhouse
