// The pages a key shows over the game at any prompt: the help page (the
// rules in short and the keys) and a chart of the market index. Each is
// written on a screen of its own from the state, which it only reads: no
// random draw, no answer, nothing of the game changes.
#pragma once

#include <vector>

#include "console/platform.h"

namespace tickerhouse {

struct GameState;
struct Screen;

// The rules in short and the keys, on kHelpPageCount pages (1 = the first)
// of rows 1 to 24; false for a page there is not.
inline constexpr int kHelpPageCount = 2;
bool WriteHelpPage(int number, Screen& page);

// The market index at the end of days 0 (the start) to history.size() - 1
// as bars of block glyphs, green at or above the starting index and red
// below, with its scale, the dividend days marked under the axis and the
// last bar's day and value; more days than columns are averaged several to
// a column. Rows 1 to 24.
void WriteMarketChart(const std::vector<float>& history, Screen& page);

// The game's pages, for Console::pages.
class GamePages : public PageSource {
 public:
  explicit GamePages(const GameState& state) : state_(state) {}
  bool WritePage(KeyKind key, int number, Screen& page) override;

 private:
  const GameState& state_;
};

}  // namespace tickerhouse
