#include "console/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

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
