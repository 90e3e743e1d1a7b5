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

// A draw from 1 to n is one plus the floor of n times one unit: one unit a
// draw, whatever n.
TEST(DrawNumber, IsOnePlusTheFloorOfNTimesOneUnit) {
  struct Counting : RandomSource {
    int draws = 0;
    void Seed(std::uint32_t) override {}
    float Unit() override { return static_cast<float>(draws++ % 4) / 4; }
  } counting;
  Console con;
  con.random = &counting;
  std::vector<int> got;
  for (int i = 0; i < 6; ++i) got.push_back(DrawNumber(con, 8));
  EXPECT_EQ(counting.draws, 6);
  EXPECT_EQ(got, (std::vector<int>{1, 3, 5, 7, 1, 3}));
  struct Highest : RandomSource {
    void Seed(std::uint32_t) override {}
    float Unit() override { return 1 - 0x1p-24f; }
  } highest;
  con.random = &highest;
  for (int n : {1, 2, 336, 1000, 16777216}) EXPECT_EQ(DrawNumber(con, n), n) << n;
}

}  // namespace

}  // namespace tickerhouse
