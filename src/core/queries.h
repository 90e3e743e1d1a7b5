// Small queries on the state that several rule folders share.
#pragma once

#include <string>

namespace tickerhouse {

struct Game;

// A surname picked at random: entry 1 + floor(surnameCount * r), one draw.
const std::string& RandomSurname(Game& g);
// The latest index during the current day: the one stored at the end of the
// day before.
float LatestIndex(const Game& g);

}  // namespace tickerhouse
