#include "console/input.h"

#include "base/answer_rules.h"
#include "console/console.h"

namespace tickerhouse {

namespace {

// Blanks the cell of typed character `index` and puts the cursor there. The
// start of the answer moves up with every scroll since it was typed.
void UnTypeAt(Console& con, int startRow, int startCol, long startScrolls, int index) {
  Screen& s = con.screen;
  const int offset = startCol - 1 + index;
  int row = startRow - static_cast<int>(s.scrolls - startScrolls) + offset / kScreenCols;
  const int col = offset % kScreenCols + 1;
  if (row < 1) row = 1;
  s.cells[row - 1][col - 1] = Cell{' ', static_cast<unsigned char>(s.colour)};
  s.row = row;
  s.col = col;
}

// A display that failed stops the game at this answer.
void CheckDisplays(Console& con) {
  for (const Display* d : con.displays) {
    if (Status fault = d->Fault(); !fault.ok()) throw DisplayFailed(std::move(fault));
  }
}

// Shows the page a key opens over the game until Esc, Enter or the page's
// own key; the other page's key turns to that page, Space or PgDn to its
// next page and Backspace or PgUp to the one before. The game's screen, the
// answer typed so far and every display's record stay as they were: the
// caller shows the game's screen again.
void ShowPages(Console& con, KeyKind kind) {
  if (con.pages == nullptr) return;
  int number = 1;
  Screen page;
  if (!con.pages->WritePage(kind, number, page)) return;
  for (;;) {
    for (Display* d : con.displays) d->ShowPage(page);
    // Keys until one closes the pages or turns to a page there is.
    for (;;) {
      const Key key = con.keyboard->ReadKey();
      if (key.kind == KeyKind::kEnd) throw InputEnded();
      if (key.kind == KeyKind::kEscape || key.kind == KeyKind::kEnter || key.kind == kind) return;
      KeyKind toKind = kind;
      int to = number;
      if (key.kind == KeyKind::kHelp || key.kind == KeyKind::kChart) {
        toKind = key.kind;
        to = 1;
      } else if (key.kind == KeyKind::kPageDown || (key.kind == KeyKind::kChar && key.ch == ' ')) {
        ++to;
      } else if (key.kind == KeyKind::kPageUp || key.kind == KeyKind::kBackspace) {
        --to;
      } else {
        continue;  // typing does nothing on a page
      }
      Screen next;
      if (to < 1 || !con.pages->WritePage(toKind, to, next)) continue;
      kind = toKind;
      number = to;
      page = next;
      break;
    }
  }
}

}  // namespace

std::string ReadAnswerLine(Console& con, std::string_view prompt, bool questioning) {
  WriteRaw(con, prompt);
  if (questioning) WriteRaw(con, "? ");
  for (Display* d : con.displays) d->BeforeAnswer(con.screen);
  CheckDisplays(con);

  const int startRow = con.screen.row;
  const int startCol = con.screen.col;
  const long startScrolls = con.screen.scrolls;
  std::string line;
  for (;;) {
    const Key key = con.keyboard->ReadKey();
    switch (key.kind) {
      case KeyKind::kEnd:
        throw InputEnded();
      case KeyKind::kChar:
        // Control codes never enter a line; a full line ignores more keys.
        if (key.ch < 32 || key.ch == 127 || line.size() >= kMaxLineLength) continue;
        WriteRaw(con, std::string_view(reinterpret_cast<const char*>(&key.ch), 1));
        line.push_back(static_cast<char>(key.ch));
        break;
      case KeyKind::kBackspace:
        if (line.empty()) continue;
        line.pop_back();
        UnTypeAt(con, startRow, startCol, startScrolls, static_cast<int>(line.size()));
        break;
      case KeyKind::kEscape:
        if (line.empty()) continue;
        while (!line.empty()) {
          line.pop_back();
          UnTypeAt(con, startRow, startCol, startScrolls, static_cast<int>(line.size()));
        }
        break;
      case KeyKind::kHelp:
      case KeyKind::kChart:
        ShowPages(con, key.kind);
        break;
      case KeyKind::kPageDown:
      case KeyKind::kPageUp:
        continue;  // only a page turns pages
      case KeyKind::kEnter:
        EndLine(con);
        for (Display* d : con.displays) d->AfterAnswer(con.screen, line);
        CheckDisplays(con);
        return line;
    }
    PresentScreen(con);
  }
}

std::string InputText(Console& con, std::string_view prompt, bool questioning) {
  return TextAnswer(ReadAnswerLine(con, prompt, questioning));
}

float InputNumber(Console& con, std::string_view prompt, bool questioning) {
  return NumberAnswer(ReadAnswerLine(con, prompt, questioning));
}

}  // namespace tickerhouse
