// The cost of drawing into the cell model and of the number text forms.
#include <benchmark/benchmark.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <string>

#include "base/number_text.h"
#include "console/console.h"
#include "console/devices.h"
#include "console/screen.h"
#include "core/screen_routines.h"

namespace tickerhouse {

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

// Each number form runs beside std::to_chars on the same values, in the same
// loop, so the two figures of a pair can be divided.

// Values of the kinds the screens show: prices, money, dividends, fractions.
float SampleValue(std::uint32_t i) {
  return static_cast<float>(i % 200000) * 0.37f - 5000.0f;
}

// Values of every magnitude, as the statistics book and the record files may
// hold: a spread of bit patterns over every exponent of a finite float.
float WideValue(std::uint32_t i) {
  const std::uint32_t bits = (i * 2654435761u) % 0x7F800000u;
  return std::bit_cast<float>(bits | (i & 1u) << 31);
}

template <typename Value>
void NumberTextOf(benchmark::State& state, Value next) {
  std::uint32_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(NumberText(next(i++)));
}

// The standard library's shortest form of the same float.
template <typename Value>
void ToCharsShortestOf(benchmark::State& state, Value next) {
  std::uint32_t i = 0;
  char text[32];
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::to_chars(text, text + sizeof text, next(i++)));
    benchmark::ClobberMemory();
  }
}

// The standard library with the 7 significant digits of the number text form.
template <typename Value>
void ToCharsSevenDigitsOf(benchmark::State& state, Value next) {
  std::uint32_t i = 0;
  char text[32];
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        std::to_chars(text, text + sizeof text, next(i++), std::chars_format::scientific, 6));
    benchmark::ClobberMemory();
  }
}

void BM_NumberText(benchmark::State& state) {
  NumberTextOf(state, SampleValue);
}
BENCHMARK(BM_NumberText);
void BM_NumberText_ToCharsShortest(benchmark::State& state) {
  ToCharsShortestOf(state, SampleValue);
}
BENCHMARK(BM_NumberText_ToCharsShortest);
void BM_NumberText_ToCharsSevenDigits(benchmark::State& state) {
  ToCharsSevenDigitsOf(state, SampleValue);
}
BENCHMARK(BM_NumberText_ToCharsSevenDigits);

void BM_NumberTextWide(benchmark::State& state) {
  NumberTextOf(state, WideValue);
}
BENCHMARK(BM_NumberTextWide);
void BM_NumberTextWide_ToCharsShortest(benchmark::State& state) {
  ToCharsShortestOf(state, WideValue);
}
BENCHMARK(BM_NumberTextWide_ToCharsShortest);
void BM_NumberTextWide_ToCharsSevenDigits(benchmark::State& state) {
  ToCharsSevenDigitsOf(state, WideValue);
}
BENCHMARK(BM_NumberTextWide_ToCharsSevenDigits);

void FormattedTextOf(benchmark::State& state, const char* format) {
  std::uint32_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(FormattedText(format, SampleValue(i++)));
}

// The standard library's fixed form with as many decimals as the format.
void ToCharsFixedOf(benchmark::State& state, int places) {
  std::uint32_t i = 0;
  char text[64];
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::to_chars(text, text + sizeof text, SampleValue(i++),
                                           std::chars_format::fixed, places));
    benchmark::ClobberMemory();
  }
}

void BM_FormattedText(benchmark::State& state) {
  FormattedTextOf(state, "###.##");
}
BENCHMARK(BM_FormattedText);
void BM_FormattedText_ToCharsFixed2(benchmark::State& state) {
  ToCharsFixedOf(state, 2);
}
BENCHMARK(BM_FormattedText_ToCharsFixed2);

void BM_FormattedTextTenths(benchmark::State& state) {
  FormattedTextOf(state, "##.#");
}
BENCHMARK(BM_FormattedTextTenths);
void BM_FormattedTextTenths_ToCharsFixed1(benchmark::State& state) {
  ToCharsFixedOf(state, 1);
}
BENCHMARK(BM_FormattedTextTenths_ToCharsFixed1);

void BM_FormattedTextThousands(benchmark::State& state) {
  FormattedTextOf(state, "#,###");
}
BENCHMARK(BM_FormattedTextThousands);
void BM_FormattedTextThousands_ToCharsFixed0(benchmark::State& state) {
  ToCharsFixedOf(state, 0);
}
BENCHMARK(BM_FormattedTextThousands_ToCharsFixed0);

void BM_TextNumberLongLine(benchmark::State& state) {
  const std::string line(1 << 20, '7');
  for (auto _ : state) benchmark::DoNotOptimize(TextNumber(line));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(line.size()));
}
BENCHMARK(BM_TextNumberLongLine);

}  // namespace

}  // namespace tickerhouse
