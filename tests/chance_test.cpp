#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/devices.h"

namespace tickerhouse {

namespace {

// The text a saved game holds for the generator is the one the native
// build has always written (libstdc++'s print of its std::mt19937): the
// same after any number of draws, across the block boundaries, on every
// C++ library the game is built with.
std::string LibraryText(const std::mt19937& engine) {
  std::ostringstream out;
  out << engine;
  return out.str();
}

TEST(MersenneRandom, DrawsAndStateTextMatchTheStandardEngine) {
  const struct {
    std::uint32_t seed;
    int draws;
  } cases[] = {{5489u, 0}, {7, 1}, {0, 623}, {12345, 624}, {4294967295u, 625}, {99, 5000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "seed " << c.seed << ", " << c.draws << " draws");
    MersenneRandom ours(c.seed);
    std::mt19937 theirs(c.seed);
    for (int i = 0; i < c.draws; ++i) ASSERT_EQ(ours.Next(), theirs());
    EXPECT_EQ(ours.StateText(), LibraryText(theirs));

    // A state read back goes on with the very same draws.
    MersenneRandom resumed(1);
    ASSERT_TRUE(resumed.SetStateText(LibraryText(theirs)));
    for (int i = 0; i < 700; ++i) ASSERT_EQ(resumed.Next(), theirs());
  }
}

TEST(MersenneRandom, RefusesDamagedStateAndKeepsItsOwn) {
  MersenneRandom good(3);
  good.Next();
  const std::string text = good.StateText();
  const std::string::size_type lastBlank = text.rfind(' ');
  const std::string cases[] = {
      "",
      text.substr(0, lastBlank),                   // the count used is missing
      text + " 5",                                 // one number too many
      text.substr(0, lastBlank) + " 625",          // more used than the block holds
      "4294967296" + text.substr(text.find(' ')),  // a word past 32 bits
      text.substr(0, lastBlank) + " x",
      "-1" + text.substr(text.find(' ')),
  };
  for (const std::string& damaged : cases) {
    SCOPED_TRACE(damaged.substr(0, 40));
    MersenneRandom r(11);
    const std::string before = r.StateText();
    EXPECT_FALSE(r.SetStateText(damaged));
    EXPECT_EQ(r.StateText(), before);
  }
  MersenneRandom r(11);
  EXPECT_TRUE(r.SetStateText(text + "\n"));
  EXPECT_EQ(r.StateText(), text);
}

// A run of draws taken at once is the run of single draws: the same numbers
// in the same order, across the generator's blocks, for any run length and
// for a generator that only draws one at a time.
TEST(DrawNumbers, GiveTheSingleDrawsInOrder) {
  const int runs[] = {0, 1, 2, 12, 63, 64, 65, 200, 700};
  for (int n : {0, 1, 2, 50, 1000, 16777216, (1 << 29) - 1, 1 << 29, 2147483647, -5}) {
    MersenneRandom single(99);
    MersenneRandom batched(99);
    Console one;
    Console many;
    one.random = &single;
    many.random = &batched;
    for (int run : runs) {
      std::vector<int> got(static_cast<std::size_t>(run) + 1, -7);
      DrawNumbers(many, n, got.data(), run);
      for (int i = 0; i < run; ++i) {
        ASSERT_EQ(got[static_cast<std::size_t>(i)], DrawNumber(one, n))
            << "n " << n << ", run " << run << ", draw " << i;
      }
      EXPECT_EQ(got.back(), -7) << "written past the run";
    }
    EXPECT_EQ(batched.StateText(), single.StateText());
  }
}

TEST(DrawNumbers, DrawOneAtATimeFromAGeneratorOfSingleDraws) {
  struct Counting : RandomSource {
    int draws = 0;
    void Seed(std::uint32_t) override {}
    float Unit() override { return static_cast<float>(draws++ % 4) / 4; }
  } counting;
  Console con;
  con.random = &counting;
  int got[6];
  DrawNumbers(con, 8, got, 6);
  EXPECT_EQ(counting.draws, 6);
  EXPECT_EQ(std::vector<int>(got, got + 6), (std::vector<int>{1, 3, 5, 7, 1, 3}));
}

}  // namespace

}  // namespace tickerhouse
