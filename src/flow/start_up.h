// Start-up of a new game: from the seed to the registered players.
#pragma once

#include <cstdint>

namespace tickerhouse {

struct Game;

// Seeds the generator, builds the credit text, loads the statistics book,
// reads the built-in data, lists the first companies, shows the title screen
// and registers the players.
// Shows and asks: an end of input ends the game (InputEnded).
void StartUp(Game& g, std::uint32_t seed);
// Shows the title screen, with its four stripes (320 draws).
void TitleScreen(Game& g);

}  // namespace tickerhouse
