#include "game/start_up.h"

#include <gtest/gtest.h>

#include "game/builtin_data.h"
#include "support/test_game.h"

TEST(BuiltInData, SurnamesEndAtTheTerminator) {
  TestGame t;
  t.LoadBuiltInData();
  const GameState& s = t.state();
  EXPECT_EQ(s.surnameCount, 336);
  EXPECT_EQ(s.surnames[1], "Abel");
  EXPECT_EQ(s.surnames[336], "Smith");
  EXPECT_EQ(s.surnames[337], "#");
  EXPECT_EQ(s.sectors[7].sectorName, "Retail");
  EXPECT_EQ(s.sectors[7].sectorColour, 6);
  EXPECT_EQ(s.sectors[9].sectorName, "Car");
  EXPECT_EQ(s.sectors[9].sectorColour, 2);
  EXPECT_EQ(s.sectors[10].sectorName, "Unit Trust");
  EXPECT_EQ(s.stats.categoryName[7], "Average Average Profit");
  EXPECT_EQ(s.stats.categoryName[9], "Most profit in one dividend session");
}
