#include "base/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

namespace tickerhouse {

namespace {

struct NumberCase {
  float value;
  const char* text;
};

TEST(NumberText, Forms) {
  const NumberCase cases[] = {
      {3, " 3"},
      {-2.5f, "-2.5"},
      {0.25f, " .25"},
      {0.5f, " .5"},
      {0, " 0"},
      {-0.0f, " 0"},  // zero is never signed
      {100, " 100"},
      {1998, " 1998"},
      {-1234.5f, "-1234.5"},
      {1.0f / 3, " .3333333"},
      {2.0f / 3, " .6666667"},
      {0.1f, " .1"},     // stored as 0.100000001...: the 8th digit decides
      {2.05f, " 2.05"},  // stored as 2.0499999...: 7 digits give 2.050000
      {123456.7f, " 123456.7"},
      {1234567.8f, " 1234568"},
      {9999999, " 9999999"},
      // More than 7 digits before the point.
      {1e7f, " 1E+7"},
      {9999999.5f, " 1E+7"},  // rounds up into the eighth digit
      {12345678, " 1.234568E+7"},
      {16777216, " 1.677722E+7"},
      {-1e20f, "-1E+20"},
      {std::numeric_limits<float>::max(), " 3.402823E+38"},
      // Zeros after the point count among the digits after it.
      {1e-7f, " .0000001"},
      {1.5e-7f, " 1.5E-7"},
      {0.1234567f, " .1234567"},
      {0.012345679f, " 1.234568E-2"},
      {0.0012f, " .0012"},
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
      // A digit 5 after the seventh rounds away from zero even where the
      // value is exactly half-way (2^20 + 0.5 is stored exactly).
      {1048576.5f, " 1048577"},
      {-1048576.5f, "-1048577"},
      {1048577.5f, " 1048578"},
      // Not finite: a word, never a crash.
      {std::numeric_limits<float>::infinity(), " INF"},
      {-std::numeric_limits<float>::infinity(), "-INF"},
      {std::numeric_limits<float>::quiet_NaN(), " NAN"},
  };
  for (const NumberCase& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.value;
}

TEST(NumberText, WholeNumbersUpToSevenDigitsAreWrittenPlainly) {
  for (int n = 0; n <= 9999999; n += 9973) {
    const std::string digits = std::to_string(n);
    EXPECT_EQ(NumberText(static_cast<float>(n)), std::string(1, ' ').append(digits));
    if (n > 0) {
      EXPECT_EQ(NumberText(static_cast<float>(-n)), std::string(1, '-').append(digits));
    }
  }
}

struct ReadCase {
  const char* text;
  float value;
};

TEST(TextNumber, Reads) {
  const float inf = std::numeric_limits<float>::infinity();
  const ReadCase cases[] = {
      {"12", 12},
      {"  -3", -3},
      {"\t\n 2.5", 2.5f},
      {"+7", 7},
      {".5", 0.5f},
      {"-.25", -0.25f},
      {"5.", 5},
      {"2026", 2026},
      {"0.1", 0.1f},
      {"12abc", 12},
      {"1.5E+3xyz", 1500},
      {"1e2", 100},
      {"1E-2", 0.01f},
      {"1D2", 100},
      {"1d-2", 0.01f},
      {"3e", 3},  // a letter without exponent digits is not part of the number
      {"3e+", 3},
      {"3E-x", 3},
      {"3 e2", 3},
      {"", 0},
      {"   ", 0},
      {"abc", 0},
      {"-", 0},
      {".", 0},
      {"- 5", 0},
      {"nan", 0},
      {"inf", 0},
      {"0x10", 0},  // no hexadecimal
      {"\r5", 0},   // only blanks, tabs and line feeds are skipped
      {"1e39", inf},
      {"-1e39", -inf},
      {"1e-50", 0},
      {"3.4028235e38", std::numeric_limits<float>::max()},
      {"1e999999999999999999999999", inf},
      {"0.000e99999999999", 0},
      {"1e-999999999999999999999999", 0},
  };
  for (const ReadCase& c : cases) EXPECT_EQ(TextNumber(c.text), c.value) << '"' << c.text << '"';
}

// Plain whole numbers up to 15 digits take a shorter way; they must read as
// the long way reads them, up to where the float rounds.
TEST(TextNumber, ReadsPlainWholeNumbersAsAnyOther) {
  const ReadCase cases[] = {
      {"0", 0},
      {"007", 7},
      {"-2026", -2026},
      {"000000000000123", 123},
      {"16777217", 16777216.0f},  // half-way: to even
      {"16777219", 16777220.0f},
      {"999999999999999", static_cast<float>(999999999999999.0)},
      {"9999999999999999", static_cast<float>(1e16)},  // 16 digits: the long way
      {"123456789012345", static_cast<float>(123456789012345.0)},
      {"2026 ", 2026},
      {"2026.", 2026},
      {"20e2", 2000},
  };
  for (const ReadCase& c : cases) EXPECT_EQ(TextNumber(c.text), c.value) << '"' << c.text << '"';
  EXPECT_TRUE(std::signbit(TextNumber("-0")));
  EXPECT_TRUE(std::signbit(TextNumber("-000")));
  EXPECT_FALSE(std::signbit(TextNumber("+0")));
}

TEST(TextNumber, RoundsToDoubleFirstThenToFloat) {
  // 1 + 2^-24 + 2^-54 lies just above the half-way point between the floats
  // 1 and 1 + 2^-23, but its nearest double is the half-way point itself,
  // which then rounds to even: 1.
  EXPECT_EQ(TextNumber("1.00000005960464483953038091659545898437500001"), 1.0f);
  // Far above the half-way point, the double is above it too.
  EXPECT_EQ(TextNumber("1.0000000596047"), 1.0f + 0x1p-23f);
}

TEST(TextNumber, LongTextsAreReadWhole) {
  EXPECT_EQ(TextNumber(std::string(1000000, '9')), std::numeric_limits<float>::infinity());
  EXPECT_EQ(TextNumber("0." + std::string(1000000, '0') + "1e1000005"), 10000.0f);
  EXPECT_EQ(TextNumber(std::string(1000000, '0') + "42"), 42.0f);
  // A digit far past the first ones still decides a half-way case: this
  // text is half-way between two doubles, the upper one of which lies above
  // the half-way point between the floats 1 and 1 + 2^-23.
  const std::string halfway = "1.00000005960464488641292746251565404236316680908203125";
  EXPECT_EQ(TextNumber(halfway + std::string(5000, '0')), 1.0f);
  EXPECT_EQ(TextNumber(halfway + std::string(5000, '0') + "1"), 1.0f + 0x1p-23f);
}

// Short decimals take a reading of their own (a whole number over a power of
// ten); it must give, to the bit, what the C library reads, on both sides of
// its bounds of 15 digits and 22 places.
TEST(TextNumber, ShortDecimalsReadAsTheLibraryReadsThem) {
  std::mt19937_64 random(20261224);
  const auto upTo = [&random](int n) { return static_cast<int>(random() % (n + 1)); };
  const char* const tails[] = {"", " ", "  ", "x", ".", "E", "e+", "E3", "e-12", ",5"};
  for (int i = 0; i < 200000; ++i) {
    std::string text(static_cast<std::size_t>(upTo(1)), ' ');
    if (upTo(2) == 0) text += upTo(1) == 0 ? '-' : '+';
    text.append(static_cast<std::size_t>(upTo(3)), '0');  // leading zeros count for nothing
    const int digits = 1 + upTo(17);
    const int point = upTo(4) == 0 ? -1 : upTo(digits + 24);
    for (int d = 0; d < std::max(digits, point); ++d) {
      if (d == point) text += '.';
      text += static_cast<char>(d < digits ? '0' + upTo(9) : '0');
    }
    if (point == std::max(digits, point)) text += '.';
    const std::string tail = tails[upTo(9)];
    const std::string whole = text + tail;
    const float expected = static_cast<float>(std::strtod(whole.c_str(), nullptr));
    ASSERT_EQ(std::bit_cast<std::uint32_t>(TextNumber(whole)),
              std::bit_cast<std::uint32_t>(expected))
        << '"' << whole << '"';
  }
}

// Where a reading's double is one step off, the float shows it only near a
// point half-way between two floats: decimals of 8 to 17 digits closest to
// those points, with and without an exponent, on both sides of the short
// reading's bounds.
TEST(TextNumber, DecimalsNearHalfWayPointsReadAsTheLibraryReadsThem) {
  std::mt19937 random(1224);
  std::uniform_real_distribution<float> power(-30, 38);
  for (int i = 0; i < 30000; ++i) {
    const float f = std::pow(10.0f, power(random));
    const double halfway = (double(f) + double(std::nextafter(f, 2 * f))) / 2;
    for (int digits = 8; digits <= 17; ++digits) {
      const int places = digits - 1 - static_cast<int>(std::floor(std::log10(halfway)));
      for (double near : {std::nextafter(halfway, 0.0), halfway, std::nextafter(halfway, 1e300)}) {
        char texts[2][64];
        std::snprintf(texts[0], sizeof texts[0], "%.*E", digits - 1, near);
        std::snprintf(texts[1], sizeof texts[1], "%.*f", places, near);
        for (const char* text : texts) {
          if (text == texts[1] && (places < 0 || places > 24)) continue;
          const float expected = static_cast<float>(std::strtod(text, nullptr));
          ASSERT_EQ(std::bit_cast<std::uint32_t>(TextNumber(text)),
                    std::bit_cast<std::uint32_t>(expected))
              << '"' << text << '"';
        }
      }
    }
  }
}

TEST(TextNumber, ReadsBackEveryNumberText) {
  // Seven digits are not enough to restore every float, but the text must
  // read back as the value it shows.
  const float values[] = {0, 3, -2.5f, 0.25f, 1998, 1e7f, 0.012345679f, 1.0f / 3, 123456.7f};
  for (float v : values) {
    const std::string text = NumberText(v);
    EXPECT_EQ(NumberText(TextNumber(text)), text) << v;
  }
}

}  // namespace

}  // namespace tickerhouse
