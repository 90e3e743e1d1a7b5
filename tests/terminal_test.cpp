// The terminal's own texts; the terminal itself is tested in tmux.
#include "console/terminal.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace tickerhouse {

namespace {

TEST(SizeNotice, BreaksBetweenWordsAndKeepsTheSizeWhole) {
  struct Case {
    int cols;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {80, {"Please make the terminal at least 80 x 24"}},
      {41, {"Please make the terminal at least 80 x 24"}},
      {40, {"Please make the terminal at least", "80 x 24"}},
      {12, {"Please make", "the terminal", "at least", "80 x 24"}},
      {7, {"Please", "make", "the", "termina", "l at", "least", "80 x 24"}},
      {5, {"Pleas", "e", "make", "the", "termi", "nal", "at", "least", "80 x", "24"}},
      {1, {"P", "l", "e", "a", "s", "e", "m", "a", "k", "e", "t", "h", "e", "t", "e", "r", "m",
           "i", "n", "a", "l", "a", "t", "l", "e", "a", "s", "t", "8", "0", "x", "2", "4"}},
      {0, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SizeNoticeLines(c.cols), c.rows) << c.cols << " columns";
}

TEST(SizeNotice, NoWidthSplitsANumber) {
  for (int cols = 2; cols <= 100; ++cols) {
    std::string joined;
    for (const std::string& row : SizeNoticeLines(cols)) {
      EXPECT_LE(row.size(), static_cast<std::size_t>(cols));
      EXPECT_NE(row.find_first_not_of(' '), std::string::npos) << cols;
      if (!joined.empty() && isdigit(static_cast<unsigned char>(joined.back()))) {
        EXPECT_FALSE(isdigit(static_cast<unsigned char>(row.front()))) << cols << " columns";
      }
      joined += (joined.empty() ? "" : " ") + row;
    }
    if (cols >= 8) {
      EXPECT_EQ(joined, kSizeNotice) << cols;  // no word is cut
    }
  }
}

TEST(KeyLine, FitsTheRow) {
  EXPECT_LE(std::string(kKeyLine).size(), 80u);
  EXPECT_NE(std::string(kKeyLine).find("Tab"), std::string::npos);
}

}  // namespace

}  // namespace tickerhouse
