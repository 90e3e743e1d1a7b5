// The closing screen: the title, the credits and "Press [RETURN] to finish".
#pragma once

namespace tickerhouse {

struct Game;

// Shows and asks; the records are written by then, so an end of input here
// (InputEnded) loses nothing.
void EndScreen(Game& g);

}  // namespace tickerhouse
