// The screen log: a snapshot of the whole screen, cursor and colour at every
// answer, then the answer as typed. A test and replay aid in any mode.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/text_io.h"
#include "console/platform.h"

namespace tickerhouse {

class ScreenLog : public Display {
 public:
  // Writes the header line at once. `out` outlives the log; `name` is the
  // file's name for a message.
  ScreenLog(TextSink& out, std::uint32_t seed, std::string name = "");
  void BeforeAnswer(const Screen& screen) override;
  void AfterAnswer(const Screen& screen, std::string_view answer) override;
  // The first write that failed (the disk is full, the file is gone).
  Status Fault() const override { return fault_; }

 private:
  void Write(const std::string& text);
  TextSink& out_;
  std::string name_;
  Status fault_;
  long snapshots_ = 0;
};

// One row of the screen as glyphs in UTF-8, all 80 cells.
std::string GlyphRow(const Screen& screen, int row);
// One row of colours: 0-9 a-v for 0 to 31, "." for a blank cell.
std::string ColourRow(const Screen& screen, int row);

}  // namespace tickerhouse
