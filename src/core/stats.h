// The statistics book in memory: the records the rules set during play.
#pragma once

#include <string>

namespace tickerhouse {

struct Game;

// The slots of the statistics book. Slots 1 to 9 are the named categories
// (slot k shows categoryName k); 10 to 19 are carried through unread; 20 is
// the unshown total the average is made from.
inline constexpr int kMostMoneyStat = 1;
inline constexpr int kLeastMoneyStat = 2;
inline constexpr int kMostSharesStat = 3;
inline constexpr int kHighestPriceStat = 4;
inline constexpr int kLongestPlayStat = 5;
inline constexpr int kTotalPlayersStat = 6;
inline constexpr int kAverageProfitStat = 7;
inline constexpr int kHighestDividendStat = 8;
inline constexpr int kBestDividendPeriodStat = 9;
inline constexpr int kProfitTotalStat = 20;

// Sets slot k to value, held by name, two blanks and the current year.
void RecordStat(Game& g, int k, float value, const std::string& name);

}  // namespace tickerhouse
