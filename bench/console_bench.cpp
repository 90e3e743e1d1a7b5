// The cost of drawing into the cell model and of the number text forms.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "console/chance.h"
#include "console/console.h"
#include "console/number_text.h"
#include "console/screen.h"
#include "console/screen_routines.h"

namespace {

void BM_FullScreenOfText(benchmark::State& state) {
  Console con;
  const std::string row(80, 'x');
  for (auto _ : state) {
    ClearScreen(con);
    for (int r = 1; r <= 25; ++r) {
      Locate(con, r, 1);
      SetColour(con, r % 16);
      PrintText(con, row);
    }
    benchmark::DoNotOptimize(con.screen.cells[24][79]);
  }
  state.SetItemsProcessed(state.iterations() * 80 * 25);
}
BENCHMARK(BM_FullScreenOfText);

void BM_ScrollingLines(benchmark::State& state) {
  Console con;
  Locate(con, 24, 1);
  for (auto _ : state) {
    PrintText(con, "Bad news for the Steel sector");
    EndLine(con);
  }
  benchmark::DoNotOptimize(con.screen.scrolls);
}
BENCHMARK(BM_ScrollingLines);

void BM_ColourStripe(benchmark::State& state) {
  Console con;
  MersenneRandom random(7);
  con.random = &random;
  for (auto _ : state) {
    Locate(con, 1, 1);
    ColourStripe(con, 9, 14);
  }
  benchmark::DoNotOptimize(con.screen.cells[0][79]);
}
BENCHMARK(BM_ColourStripe);

// Values of the kinds the screens show: prices, money, dividends, fractions.
float SampleValue(std::uint32_t i) { return static_cast<float>(i % 200000) * 0.37f - 5000.0f; }

void BM_NumberText(benchmark::State& state) {
  std::uint32_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(NumberText(SampleValue(i++)));
}
BENCHMARK(BM_NumberText);

void BM_FormattedText(benchmark::State& state) {
  std::uint32_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(FormattedText("###.##", SampleValue(i++)));
}
BENCHMARK(BM_FormattedText);

void BM_FormattedTextThousands(benchmark::State& state) {
  std::uint32_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(FormattedText("#,###", SampleValue(i++)));
}
BENCHMARK(BM_FormattedTextThousands);

void BM_TextNumberLongLine(benchmark::State& state) {
  const std::string line(1 << 20, '7');
  for (auto _ : state) benchmark::DoNotOptimize(TextNumber(line));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(line.size()));
}
BENCHMARK(BM_TextNumberLongLine);

}  // namespace
