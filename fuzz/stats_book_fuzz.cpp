// Any bytes as the statistics book: loading never fails, and what a save
// writes reads back to the same save.
#include <cstddef>
#include <cstdint>

#include "record_round_trip.h"
#include "records/stats_book.h"

using namespace tickerhouse;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static RecordRoundTrip* trip = new RecordRoundTrip(kStatsFile);  // never destroyed
  trip->Run(
      data, size, [](Game& g) { g.state.stats = {}; }, [](Game& g) { LoadStats(g); },
      [](Game& g) { return SaveStats(g); });
  return 0;
}
