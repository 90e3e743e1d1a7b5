#include <gtest/gtest.h>

#include <limits>

#include "base/number_text.h"

namespace tickerhouse {

namespace {

struct FormatCase {
  const char* format;
  float value;
  const char* text;
};

TEST(FormattedText, Fields) {
  const FormatCase cases[] = {
      // Share prices in pence.
      {"###", 7, "  7"},
      {"###", 0, "  0"},
      {"###", 999, "999"},
      {"###", 1234, "%1234"},
      {"###", 12.5f, " 13"},  // exactly half-way: away from zero
      {"###", -5, " -5"},
      {"###", -99, "-99"},
      {"###", -100, "%-100"},
      // Dividends per share.
      {"##.#", 2.05f, " 2.0"},  // stored as 2.0499999...
      {"##.#", 2.06f, " 2.1"},
      {"##.#", 0.25f, " 0.3"},
      {"##.#", 0, " 0.0"},
      {"##.#", 99.94f, "99.9"},
      {"##.#", 99.96f, "%100.0"},  // the carry makes it too wide
      {"##.#", -0.37f, "-0.4"},
      // Yields and profit per day.
      {"#.##", -0.37f, "-.37"},  // the sign takes the only position
      {"#.##", 12.5f, "%12.50"},
      {"#.##", -1.2f, "%-1.20"},
      {"#.##", 0.125f, "0.13"},  // exact half: up, where printf would go to even
      {"#.##", 2.675f, "2.67"},  // stored as 2.67499995...
      {"#.##", 9.995f, "9.99"},  // stored as 9.99499988...
      {"#.##", 9.996f, "%10.00"},
      {"#.##", -0.375f, "-.38"},
      {"#.##", 0.005f, "0.00"},   // stored as 0.00499999...
      {"#.##", -0.004f, "0.00"},  // rounds to zero: no sign
      {"#.##", -0.0f, "0.00"},
      // Dividend income.
      {"##.##", 0, " 0.00"},
      {"##.##", 12.5f, "12.50"},
      {"##.##", 99.995f, "%100.00"},
      {"##.##", -0.001f, " 0.00"},
      {"##.##", -9.5f, "-9.50"},
      // Money in pounds.
      {"###.##", 99.5f, " 99.50"},
      {"###.##", 100, "100.00"},
      {"###.##", 1000, "%1000.00"},
      {"###.##", 0.01f, "  0.01"},
      {"###.##", -12.34f, "-12.34"},
      {"###.##", -123.4f, "%-123.40"},
      {"###.##", 1234567.89f, "%1234567.88"},  // the stored value is 1234567.875
      // Years.
      {"####", 1998, "1998"},
      {"####", 2026, "2026"},
      {"####", 12026, "%12026"},
      // Share counts.
      {"#,###", 1234, "1,234"},
      {"#,###", 999, "  999"},
      {"#,###", 1000, "1,000"},
      {"#,###", 0, "    0"},
      {"#,###", 12345, "%12,345"},
      {"#,###", 1234567, "%1,234,567"},
      {"#,###", -123, " -123"},
      {"#,###", -1234, "%-1,234"},
      // Profit per day with the pound ahead.
      {"\x9C#.##", 1.5f,
       "\x9C"
       "1.50"},
      {"\x9C#.##", 9.99f,
       "\x9C"
       "9.99"},
      {"\x9C#.##", 0,
       "\x9C"
       "0.00"},
      {"\x9C#.##", -0.37f, "\x9C-.37"},
      {"\x9C#.##", 12.5f, "\x9C%12.50"},
      {"\x9C##.##", 12.34f,
       "\x9C"
       "12.34"},
      {"\x9C##.##", 99.99f,
       "\x9C"
       "99.99"},
      {"\x9C##.##", 123.4f, "\x9C%123.40"},
      {"\x9C##.##", 5,
       "\x9C"
       " 5.00"},
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(FormattedText(c.format, c.value), c.text) << c.format << " " << c.value;
  }
}

TEST(FormattedText, HugeAndNotFiniteValuesStayWhole) {
  EXPECT_EQ(FormattedText("###", std::numeric_limits<float>::max()),
            "%340282346638528859811704183484516925440");
  EXPECT_EQ(FormattedText("#.##", std::numeric_limits<float>::denorm_min()), "0.00");
  EXPECT_EQ(FormattedText("###.##", std::numeric_limits<float>::infinity()), "%INF");
  EXPECT_EQ(FormattedText("\x9C##.##", -std::numeric_limits<float>::infinity()), "\x9C%-INF");
  EXPECT_EQ(FormattedText("##.#", std::numeric_limits<float>::quiet_NaN()), "%NAN");
}

TEST(FormattedText, FollowsAnyFormatOfTheSameKind) {
  // The rules read the format itself, not a list of the known ones.
  EXPECT_EQ(FormattedText("##,###.#", 12345.25f), "12,345.3");
  EXPECT_EQ(FormattedText("##,###.#", 345.25f), "   345.3");
  EXPECT_EQ(FormattedText("#####.###", -0.5f), "   -0.500");
  EXPECT_EQ(FormattedText(".##", 0.25f), ".25");
  EXPECT_EQ(FormattedText("$$##", 7), "$$ 7");
  EXPECT_EQ(FormattedText("", 7), "");
}

}  // namespace

}  // namespace tickerhouse
