/*
 * Checks, by tables of typed lines, how an answer is cut out as text and how it is read as a
 * number.
 */
#include "base/answer_rules.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace tickerhouse {

namespace {

TEST(TextAnswer, Rules) {
  const struct {
    const char* line;
    const char* answer;
  } cases[] = {
      {"", ""},
      {"Ann", "Ann"},
      {"   Ann", "Ann"},
      {"\t \tAnn", "Ann"},
      {"Ann  ", "Ann  "},  // trailing blanks stay
      {"Smith, John", "Smith"},
      {",Ann", ""},
      {"  ,", ""},
      {"\"Smith, John\" and more", "Smith, John"},
      {"  \"quoted\"", "quoted"},
      {"\"\"", ""},
      {"\"unclosed, still", "unclosed, still"},  // takes the rest of the line
      {"Ann \"Bee\"", "Ann \"Bee\""},            // a quote counts only in front
      {"Y,xyz", "Y"},
      {"\x9C"
       "5",
       "\x9C"
       "5"},
  };
  for (const auto& c : cases) EXPECT_EQ(TextAnswer(c.line), c.answer) << '"' << c.line << '"';
}

// Reading stops at the first character that does not fit, so "12abc" is 12, and a line with no
// number in front is 0, not an error. Too large a value becomes infinity, which PlayerTrade
// refuses.
TEST(NumberAnswer, Rules) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    const char* line;
    float value;
  } cases[] = {
      {"", 0},       {"abc", 0},    {"  ", 0},    {"3", 3},      {"-3", -3},      {"2.5", 2.5f},
      {"  \t 8", 8}, {"12abc", 12}, {"4,5", 4},   {"1e39", inf}, {"-1e39", -inf}, {"1e-50", 0},
      {"nan", 0},    {"inf", 0},    {"\"5\"", 0}, {"1e2", 100},
  };
  // Exact comparison works here: 2.5 has an exact float and infinity equals itself.
  for (const auto& c : cases) EXPECT_EQ(NumberAnswer(c.line), c.value) << '"' << c.line << '"';
}

}  // namespace

}  // namespace tickerhouse
