#include "console/screen_log.h"

#include <cerrno>
#include <cstring>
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

ScreenLog::ScreenLog(std::ostream& out, std::uint32_t seed, std::string name)
    : out_(out), name_(std::move(name)) {
  WriteLine("tickerhouse screen log, seed " + std::to_string(seed));
}

void ScreenLog::WriteLine(const std::string& line) {
  if (!fault_.ok()) return;
  errno = 0;
  out_ << line << '\n';
  out_.flush();  // whole up to the moment the program stops
  if (out_.good()) return;
  const std::string why = errno != 0 ? std::strerror(errno) : "write error";
  fault_ = Status::Error("the screen log " + name_ + (name_.empty() ? "" : " ") +
                         "could not be written: " + why);
}

void ScreenLog::BeforeAnswer(const Screen& screen) {
  ++snapshots_;
  WriteLine("@ " + std::to_string(snapshots_) + " " + std::to_string(screen.row) + " " +
            std::to_string(screen.col) + " " + std::to_string(screen.colour));
  for (int row = 1; row <= kScreenRows; ++row) WriteLine(GlyphRow(screen, row));
  for (int row = 1; row <= kScreenRows; ++row) WriteLine(ColourRow(screen, row));
}

void ScreenLog::AfterAnswer(const Screen&, std::string_view answer) {
  WriteLine("> " + Cp437GlyphsToUtf8(answer));
}

}  // namespace tickerhouse
