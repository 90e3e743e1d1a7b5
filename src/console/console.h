// The console: the 80x25 cell model plus the keyboard, clock, date and the
// one random generator of the game. It owns none of the devices; whoever
// builds the game (main, or a test) owns them and outlives the console.
#pragma once

#include <string_view>
#include <vector>

#include "console/platform.h"
#include "console/screen.h"

namespace tickerhouse {

struct Console {
  Screen screen;
  Keyboard* keyboard = nullptr;
  Clock* clock = nullptr;
  Calendar* calendar = nullptr;
  RandomSource* random = nullptr;
  std::vector<Display*> displays;
  PageSource* pages = nullptr;  // the help and chart pages; none when null
  bool noDelay = false;         // DelaySeconds returns at once (scripted runs)
};

// Tells every display to show the screen now.
void PresentScreen(Console& con);
// Tells every display of a notice for the player (see Display::Notice).
void ShowNotice(Console& con, std::string_view text);

}  // namespace tickerhouse
