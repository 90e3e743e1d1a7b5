// Any bytes as a high score table: loading never fails, and what a save
// writes reads back to the same save.
#include <cstddef>
#include <cstdint>

#include "record_round_trip.h"
#include "records/high_scores.h"

using namespace tickerhouse;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static RecordRoundTrip* trip = new RecordRoundTrip(kOverallTableFile);  // never destroyed
  trip->Run(
      data, size, [](Game& g) { g.state.highScores = {}; },
      [](Game& g) { LoadHighScores(g, kOverallTableFile); },
      [](Game& g) { return SaveHighScores(g, kOverallTableFile); });
  return 0;
}
