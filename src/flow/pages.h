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

// The rules in short and the keys, rows 1 to 24.
void WriteHelpPage(Screen& page);

// The market index of days 0 to history.size() - 1 as bars of block glyphs,
// with its scale and day range; more days than columns are averaged
// several to a column. Rows 1 to 24.
void WriteMarketChart(const std::vector<float>& history, Screen& page);

// The game's pages, for Console::pages.
class GamePages : public PageSource {
 public:
  explicit GamePages(const GameState& state) : state_(state) {}
  bool WritePage(KeyKind key, Screen& page) override;

 private:
  const GameState& state_;
};

}  // namespace tickerhouse
