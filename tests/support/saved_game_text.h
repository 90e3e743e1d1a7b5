// A save's text without its files, for the tests and the fuzz target: the
// whole game written to one string, and a string read back into a game. The
// game itself writes and reads its save through the saved game's files.
#pragma once

#include <string>
#include <string_view>

#include "base/status.h"

namespace tickerhouse {

struct Game;

// The save's text, with the whole index history in it; "" when the game's
// generator has no state to save.
std::string SavedGameText(const Game& g);
// Reads a save back: an error with the reason when it is not a whole save of
// a format this program reads, or holds what no game can reach (the game is
// then as it was). `indexText` is the index file's.
Status ParseSavedGame(std::string_view text, Game& g, std::string_view indexText = {});

}  // namespace tickerhouse
