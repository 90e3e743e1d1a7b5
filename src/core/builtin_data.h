// The fixed data the game carries: credit codes, surnames, sectors and the
// statistics category names, read once, front to back, at start-up.
#pragma once

#include <cstddef>
#include <string>

namespace tickerhouse {

struct GameState;

// A forward-only reader over the comma-separated items of the built-in data.
struct BuiltInReader {
  std::size_t position = 0;  // byte offset of the next item
};

float ReadDataNumber(BuiltInReader& reader);
std::string ReadDataText(BuiltInReader& reader);

// Reads everything after the 12 credit codes: surnames up to the "#"
// terminator, the ten sectors with their colours, the nine category names.
void ReadBuiltInData(GameState& state, BuiltInReader& reader);

}  // namespace tickerhouse
