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
  // The notice is 41 characters long, so 41 columns hold it and 40 do not. At 40, "80 x" would
  // still fit on the first row, but the size moves down whole. A word longer than the row is cut
  // at the width: at 7, "terminal" gives "termina" and "l at". Below 7 the size breaks too, at its
  // spaces for as long as they allow.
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
  // One column is left out, since there even "80" has to be split.
  for (int cols = 2; cols <= 100; ++cols) {
    std::string joined;
    for (const std::string& row : SizeNoticeLines(cols)) {
      EXPECT_LE(row.size(), static_cast<std::size_t>(cols));
      EXPECT_NE(row.find_first_not_of(' '), std::string::npos) << cols;
      // A digit ending one row and a digit starting the next would mean a number cut in two.
      if (!joined.empty() && isdigit(static_cast<unsigned char>(joined.back()))) {
        EXPECT_FALSE(isdigit(static_cast<unsigned char>(row.front()))) << cols << " columns";
      }
      // Joining with one space restores the notice only if the breaks fell on spaces; a cut word
      // gains a space, as in "termina l".
      joined += (joined.empty() ? "" : " ") + row;
    }
    // The longest word, "terminal", has 8 letters.
    if (cols >= 8) {
      EXPECT_EQ(joined, kSizeNotice) << cols;  // no word is cut
    }
  }
}

TEST(KeyLine, FitsTheRow) {
  EXPECT_LE(std::string(kKeyLine).size(), 80u);
  EXPECT_NE(std::string(kKeyLine).find("Tab"), std::string::npos);
}

TEST(WindowTitle, ByTheTerminalsOwnWays) {
  struct Case {
    const char* what;
    const char* tsl;
    const char* fsl;
    const char* dsl;
    bool xterm;
    const char* show;
    const char* restore;
  };
  // With xterm set, the old title is pushed before the new one is written and popped at the end,
  // even when dsl is given. Otherwise tsl and fsl enclose the title, and dsl, or an empty title,
  // ends it.
  const Case cases[] = {
      {"xterm: its title sequence, the old title pushed and popped", "", "", "", true,
       "\033[22;0t\033]2;T\007", "\033[23;0t"},
      {"a status line and xterm's stack", "\033]0;", "\007", "\033]0;\007", true,
       "\033[22;0t\033]0;T\007", "\033[23;0t"},
      {"a status line alone: cleared at the end", "\033]0;", "\007", "\033]2;\007", false,
       "\033]0;T\007", "\033]2;\007"},
      {"a status line that cannot be disabled: emptied", "<", ">", "", false, "<T>", "<>"},
      {"tsl without fsl cannot end the title", "\033]0;", "", "", false, "", ""},
      {"neither: nothing", "", "", "", false, "", ""},
  };
  for (const Case& c : cases) {
    const WindowTitle t = WindowTitleStrings(c.tsl, c.fsl, c.dsl, c.xterm, "T");
    EXPECT_EQ(t.show, c.show) << c.what;
    EXPECT_EQ(t.restore, c.restore) << c.what;
  }
  EXPECT_STREQ(kWindowTitle, "Tickerhouse: F1 or Tab help, F2 chart");
}

}  // namespace

}  // namespace tickerhouse
