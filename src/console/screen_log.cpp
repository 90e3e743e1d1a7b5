#include "console/screen_log.h"

#include <utility>

#include "base/cp437.h"
#include "console/screen.h"

namespace tickerhouse {

namespace {
constexpr const char* kColourDigits = "0123456789abcdefghijklmnopqrstuv";
}

std::string GlyphRow(const Screen& screen, int row) {
  std::string line;
  for (const Cell& cell : screen.cells[row - 1]) AppendUtf8(line, Cp437Glyph(cell.ch));
  return line;
}

std::string ColourRow(const Screen& screen, int row) {
  std::string line;
  for (const Cell& cell : screen.cells[row - 1]) {
    // A blank shows no colour, so its colour is not part of the picture.
    line.push_back(IsBlankCode(cell.ch) ? '.' : kColourDigits[cell.colour & 31]);
  }
  return line;
}

ScreenLog::ScreenLog(TextSink& out, std::uint32_t seed, std::string name)
    : out_(out), name_(std::move(name)) {
  Write("tickerhouse screen log, seed " + std::to_string(seed) + "\n");
}

// The text goes out in one write: the log is whole up to the moment the
// program stops, a frame at a time.
void ScreenLog::Write(const std::string& text) {
  if (!fault_.ok()) return;
  out_.Write(text);
  if (const Status written = out_.Fault(); !written.ok()) {
    fault_ = Status::Error("the screen log " + name_ + (name_.empty() ? "" : " ") +
                           "could not be written: " + written.reason());
  }
}

void ScreenLog::BeforeAnswer(const Screen& screen) {
  ++snapshots_;
  std::string frame = "@ " + std::to_string(snapshots_) + " " + std::to_string(screen.row) + " " +
                      std::to_string(screen.col) + " " + std::to_string(screen.colour) + "\n";
  for (int row = 1; row <= kScreenRows; ++row) frame += GlyphRow(screen, row) + "\n";
  for (int row = 1; row <= kScreenRows; ++row) frame += ColourRow(screen, row) + "\n";
  Write(frame);
}

void ScreenLog::AfterAnswer(const Screen&, std::string_view answer) {
  Write("> " + Cp437GlyphsToUtf8(answer) + "\n");
}

}  // namespace tickerhouse
