#include "console/input.h"

#include "console/answer_rules.h"
#include "console/console.h"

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
  MarkRow(s, row);
  s.row = row;
  s.col = col;
}

}  // namespace

std::string ReadAnswerLine(Console& con, std::string_view prompt, bool questioning) {
  WriteRaw(con, prompt);
  if (questioning) WriteRaw(con, "? ");
  for (Display* d : con.displays) d->BeforeAnswer(con.screen);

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
      case KeyKind::kEnter:
        EndLine(con);
        for (Display* d : con.displays) d->AfterAnswer(con.screen, line);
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
