// Values no game can reach: a save that holds one, checksum and all, is kept
// aside as damaged, and no record file is ever written with a number that is
// not finite (nor read as one).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "console/input.h"
#include "flow/day_loop.h"
#include "flow/game_end.h"
#include "flow/save_format.h"
#include "flow/saved_game.h"
#include "flow/start_up.h"
#include "records/end_of_game.h"
#include "records/high_scores.h"
#include "records/stats_book.h"
#include "store/record_file.h"
#include "support/saved_game_text.h"
#include "support/saved_games.h"

namespace tickerhouse {

namespace {

std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t stop = text.find("\r\n", start);
    lines.push_back(text.substr(start, stop - start));
    start = stop + 2;
  }
  return lines;
}

// The save with the line that starts with `start` made `line`, its line count
// and checksum made right again, as someone with the format at hand would:
// only the values can refuse it. `at` is set to the line's number (from 1).
std::string Edited(const std::string& good, const std::string& start, const std::string& line,
                   std::size_t* at) {
  std::vector<std::string> lines = CrLfLines(good);
  const auto found = std::find_if(lines.begin(), lines.end(), [&start](const std::string& l) {
    return l.rfind(start, 0) == 0;
  });
  EXPECT_NE(found, lines.end()) << start;
  if (found == lines.end()) return good;
  *found = line;
  *at = static_cast<std::size_t>(found - lines.begin()) + 1;
  const std::size_t n = lines.size();
  lines[n - 3] = "lines " + std::to_string(n);
  std::uint64_t hash = kChecksumStart;
  for (std::size_t i = 0; i + 2 < n; ++i) hash = AddToChecksum(hash, lines[i]);
  char check[32];
  std::snprintf(check, sizeof check, "check %016llx", static_cast<unsigned long long>(hash));
  lines[n - 2] = check;
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

class ImpossibleSave : public SaveFolderTest {
 protected:
  // A two-player game at the end of day 12, the first day it may stop on.
  void MakeDay12Game(TestGame& t) {
    MakeSmallGame(t);
    GameState& s = t.state();
    s.day = 12;
    s.daysToDividend = 3;
    s.indexHistory.assign(13, 5000);
    s.slots[1].price = 131;
    s.players[1].money = 9738;
    s.holdings[1][1] = 2;
  }
  // Offers the save in the folder: it must be refused for `reason`, shown,
  // and kept aside, and a new game starts.
  void ExpectKeptAside(const std::string& save, const std::string& reason) {
    PutBytes(folder.File("TICKR4.SAV"), save);
    TestGame t(true, 7);
    t.game.dataDir = folder.path;
    t.Lines({""});
    EXPECT_FALSE(OfferSavedGame(t.game, ResumeChoice::kResume));
    EXPECT_EQ(MessageRows(t.con().screen),
              "The saved game could not be read (" + reason + "); it was kept as TICKR4.SAV.bad.");
    EXPECT_EQ(t.state().numPlayers, 0);
    EndRun(t);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"TICKR4.SAV.bad"});
    EXPECT_EQ(GetBytes(folder.File("TICKR4.SAV.bad")), save);
  }
  std::string Day12Save() {
    TestGame t(true, 7);
    MakeDay12Game(t);
    return SavedGameText(t.game);
  }
};

TEST_F(ImpossibleSave, Day12SaveAsTheGameWritesItContinues) {
  PutBytes(folder.File("TICKR4.SAV"), Day12Save());
  TestGame t(true, 7);
  t.game.dataDir = folder.path;
  ASSERT_TRUE(OfferSavedGame(t.game, ResumeChoice::kResume));
  EXPECT_EQ(t.state().day, 12);
  EXPECT_EQ(t.state().players[1].money, 9738);
}

TEST_F(ImpossibleSave, MoneyOf3e38OnDay12IsKeptAsDamaged) {
  // 3.4e38 pence: far past what twelve days can make of 100 pounds, and
  // valued with a share it would be an infinity in the book for good.
  std::size_t at = 0;
  const std::string save = Edited(Day12Save(), "player 1 money ", "player 1 money 7f7fffff", &at);
  ExpectKeptAside(save, "line " + std::to_string(at) + ": player 1 money out of range");
}

struct HostileValue {
  const char* name;
  const char* start;  // the line that starts so is made `line`
  std::string line;
  const char* reason;
  bool named;  // the reason names the line
};

void PrintTo(const HostileValue& c, std::ostream* os) {
  *os << c.name;
}

class HostileSave : public ImpossibleSave, public testing::WithParamInterface<HostileValue> {};

TEST_P(HostileSave, IsKeptAsDamaged) {
  const HostileValue& c = GetParam();
  std::size_t at = 0;
  const std::string save = Edited(Day12Save(), c.start, c.line, &at);
  ExpectKeptAside(save, c.named ? "line " + std::to_string(at) + ": " + c.reason : c.reason);
}

// Every number of the game itself, one at a time, at 3.4e38: each is refused.
// Only the statistics book and the high score table, which came from their
// files, may hold any finite number.
TEST_F(ImpossibleSave, NoNumberOfTheGameTakes3e38) {
  const std::string good = Day12Save();
  const std::vector<std::string> lines = CrLfLines(good);
  int tried = 0;
  for (const std::string& line : lines) {
    const std::size_t blank = line.rfind(' ');
    const std::string value = line.substr(blank + 1);
    const bool number =
        value.size() == 8 && value.find_first_not_of("0123456789abcdef") == std::string::npos;
    if (!number || line.rfind("stat ", 0) == 0 || line.rfind("highScore ", 0) == 0) continue;
    const std::string key = line.substr(0, blank);
    std::size_t at = 0;
    TestGame t(true, 7);
    const Status read = ParseSavedGame(Edited(good, key + " ", key + " 7f7fffff", &at), t.game);
    EXPECT_EQ(read.reason(), "line " + std::to_string(at) + ": " + key + " out of range");
    ++tried;
  }
  // The version and year, 6 a slot, 4 a player, the holdings, 13 days' index.
  EXPECT_EQ(tried, 2 + 9 * 6 + 7 * 4 + 9 * 7 + 13);
}

// 624 words and the count used, every word 0: a generator that gives 0 for ever.
std::string ZeroGenerator() {
  std::string line = "random";
  for (int i = 0; i < 624; ++i) line += " 0";
  return line + " 624";
}

INSTANTIATE_TEST_SUITE_P(
    ImpossibleSave, HostileSave,
    testing::Values(
        // 3.4e38, the largest float.
        HostileValue{"HugePrice", "slot 1 price ", "slot 1 price 7f7fffff",
                     "slot 1 price out of range", true},
        HostileValue{"HugeHolding", "holding 1 1 ", "holding 1 1 7f7fffff",
                     "holding 1 1 out of range", true},
        HostileValue{"HugeFinalWorth", "player 2 finalWorth ", "player 2 finalWorth 7f7fffff",
                     "player 2 finalWorth out of range", true},
        // Twelve days take a price at most 396 pence above 100.
        HostileValue{"PriceBeyondTwelveDays", "slot 1 price ", "slot 1 price 447a0000",
                     "slot 1 price out of range", true},
        HostileValue{"NegativePrice", "slot 4 price ", "slot 4 price c2c80000",
                     "slot 4 price out of range", true},
        HostileValue{"NegativeDividend", "slot 2 dividend ", "slot 2 dividend bf800000",
                     "slot 2 dividend out of range", true},
        HostileValue{"InfiniteDividend", "slot 1 dividend ", "slot 1 dividend 7f800000",
                     "slot 1 dividend out of range", true},
        HostileValue{"TrendOf10000", "slot 1 dividendTrend ", "slot 1 dividendTrend c61c4000",
                     "slot 1 dividendTrend out of range", true},
        HostileValue{"NegativeYield", "slot 1 yieldPercent ", "slot 1 yieldPercent bf800000",
                     "slot 1 yieldPercent out of range", true},
        HostileValue{"NanShares", "slot 1 sharesOutstanding ", "slot 1 sharesOutstanding 7fc00000",
                     "slot 1 sharesOutstanding out of range", true},
        HostileValue{"NegativeWeight", "slot 1 indexWeight ", "slot 1 indexWeight c2960000",
                     "slot 1 indexWeight out of range", true},
        HostileValue{"IndexOf100000", "index 5 ", "index 5 47c35000", "index 5 out of range", true},
        HostileValue{"NegativeIndex", "index 12 ", "index 12 c0000000", "index 12 out of range",
                     true},
        HostileValue{"InfiniteStat", "stat 4 value ", "stat 4 value 7f800000",
                     "stat 4 value out of range", true},
        HostileValue{"VersionZero", "version ", "version 00000000", "version out of range", true},
        HostileValue{"UnknownVersion", "version ", "version 40866666", "version out of range",
                     true},
        HostileValue{"CreditYearChanged", "creditYear ", "creditYear 44fa0000",
                     "creditYear out of range", true},
        HostileValue{"NoSurnames", "surnameCount ", "surnameCount 0", "surnameCount out of range",
                     true},
        HostileValue{"OneSurname", "surnameCount ", "surnameCount 1", "surnameCount out of range",
                     true},
        HostileValue{"EverySurnameEntry", "surnameCount ", "surnameCount 340",
                     "surnameCount out of range", true},
        HostileValue{"AllZeroGenerator", "random ", ZeroGenerator(),
                     "the generator state is refused", false},
        HostileValue{"VolatilityOne", "slot 1 volatility ", "slot 1 volatility 1",
                     "slot 1 volatility out of range", false},
        HostileValue{"ListedWithoutSteps", "slot 1 volatility ", "slot 1 volatility 0",
                     "slot 1 volatility out of range", false}),
    [](const testing::TestParamInfo<HostileValue>& info) { return std::string(info.param.name); });

// Money a long game can hold in a float: from day 32 on no bound is tighter
// than finiteness, and the largest float is kept.
TEST_F(ImpossibleSave, LongGameKeepsAnyFiniteMoney) {
  TestGame saved(true, 7);
  MakeDay12Game(saved);
  GameState& s = saved.state();
  s.day = 40;
  s.indexHistory.assign(41, 5000);
  s.players[1].money = FLT_MAX;
  const std::string text = SavedGameText(saved.game);
  TestGame t(true, 7);
  const Status read = ParseSavedGame(text, t.game);
  ASSERT_TRUE(read.ok()) << read.reason();
  EXPECT_EQ(t.state().players[1].money, FLT_MAX);

  // On day 31 the bound still holds: 1.5e38 pence.
  s.day = 31;
  s.daysToDividend = 0;
  s.indexHistory.assign(32, 5000);
  const Status day31 = ParseSavedGame(SavedGameText(saved.game), t.game);
  EXPECT_NE(day31.reason().find(": player 1 money out of range"), std::string::npos)
      << day31.reason();
}

// One player who trades as hard as the rules let: every day all the cash
// goes into the cheapest listed share, and the next day all of it is sold
// again. At each turn the save just written must read back: the bounds never
// refuse a game that was played.
class AllIn : public PromptKeyboard {
 public:
  TestGame* t = nullptr;
  std::string save;
  int days = 0;
  int saves = 0;
  int trades = 0;  // buys and sales made

 protected:
  std::optional<std::string> Answer(const std::string& prompt) override {
    const GameState& s = t->state();
    const auto asks = [&prompt](const char* what) {
      return prompt.find(what) != std::string::npos;
    };
    const bool again = prompt == last_;
    last_ = prompt;
    if (asks("How many players")) return std::string("1");
    if (asks("Name")) return std::string("Ann");
    if (asks("Yes (Y) or No (N)")) {
      if (s.day >= days) return std::nullopt;
      return std::string("N");
    }
    if (asks("Trade in which shares")) {
      ExpectSaveReadsBack(s.day);
      held_ = 0;
      for (int c = 1; c <= kSlots; ++c) {
        if (s.holdings[c][1] > 0) held_ = c;
      }
      if (held_ != 0) return std::to_string(held_);
      int cheapest = 0;
      for (int c = 1; c <= kSlots; ++c) {
        if (s.slots[c].active == 1 && (cheapest == 0 || s.slots[c].price < s.slots[cheapest].price))
          cheapest = c;
      }
      chosen_ = cheapest;
      return std::to_string(cheapest);
    }
    if (asks("Buy how many")) {
      if (again || held_ != 0) return std::string("0");
      const double afford = std::floor(double(s.players[1].money) / s.slots[chosen_].price);
      ++trades;
      return std::to_string(static_cast<long long>(afford));
    }
    if (asks("Sell how many")) {
      if (again) return std::string("0");
      ++trades;
      return std::to_string(static_cast<long long>(s.holdings[held_][1]));
    }
    return std::string();
  }

 private:
  void ExpectSaveReadsBack(int day) {
    TestGame u(true, 1);
    const std::string index = GetBytes(save + ".idx");
    const Status read = ParseSavedGame(GetBytes(save), u.game, index);
    EXPECT_TRUE(read.ok()) << "day " << day << ": " << read.reason();
    ++saves;
  }
  std::string last_;
  int held_ = 0;
  int chosen_ = 0;
};

TEST_F(ImpossibleSave, EverySaveOfAGameTradedAllInReadsBack) {
  TestGame t(true, 7);
  AllIn keys;
  keys.con = &t.con();
  keys.t = &t;
  keys.save = folder.File("TICKR4.SAV");
  keys.days = 300;
  t.game.dataDir = folder.path;
  t.con().keyboard = &keys;
  t.con().noDelay = true;
  try {
    StartUp(t.game, 7);
    DayLoop(t.game);
  } catch (const InputEnded&) {
  }
  // The day the stop question ended the input on; a save was read each day.
  EXPECT_GE(t.state().day, 300);
  EXPECT_EQ(keys.saves, t.state().day);
  EXPECT_GT(keys.trades, 250);
}

// Every number line of the record files in the folder.
std::vector<std::string> NumberLines(const TempFolder& folder) {
  std::vector<std::string> numbers;
  for (const std::string& name : folder.Names()) {
    for (const std::string& line : FileLines(folder.File(name))) {
      if (!line.empty() && (line[0] == ' ' || line[0] == '-')) numbers.push_back(line);
    }
  }
  return numbers;
}

TEST(RecordNumbers, GameWhoseWorthOverflowsWritesNoInfinity) {
  // A game long enough for any finite money: valued with its shares, the
  // player's worth, profit and shares pass what a float holds.
  TempFolder folder;
  TestGame t(true, 7);
  t.LoadBuiltInData();
  t.game.dataDir = folder.path;
  GameState& s = t.state();
  s.day = 40;
  s.numPlayers = 1;
  s.players[1].playerName = "Ann";
  s.players[1].money = FLT_MAX;
  s.slots[1] = {1, "Abel Oil Company", 1, 100, 2, 0, 4, 0, 0, 0, 0, 0};
  s.holdings[1][1] = FLT_MAX;
  s.slots[2] = {1, "Bell Gas Company", 4, 100, 2, 0, 4, 0, 0, 0, 0, 0};
  s.holdings[2][1] = FLT_MAX;
  ShowResults(t.game);
  ASSERT_TRUE(std::isinf(s.players[1].finalWorth));
  WriteGameRecords(t.game);
  ASSERT_TRUE(t.game.records.status.ok()) << t.game.records.status.reason();

  ASSERT_EQ(folder.Names(), (std::vector<std::string>{kStatsFile, kOverallTableFile}));
  const std::vector<std::string> numbers = NumberLines(folder);
  EXPECT_EQ(numbers.size(), 20u + 3 * 20u);
  for (const std::string& line : numbers) {
    std::string upper = line;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(upper.find("INF"), std::string::npos) << line;
    EXPECT_EQ(upper.find("NAN"), std::string::npos) << line;
    EXPECT_TRUE(std::isfinite(RecordNumber(line))) << line;
  }
}

TEST(RecordNumbers, ValueThatIsNotFiniteIsWrittenAsZero) {
  for (float value :
       {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::quiet_NaN()}) {
    std::string text;
    AppendRecordNumberLine(text, value);
    EXPECT_EQ(text, " 0 \r\n") << value;
    EXPECT_EQ(RecordNumberLine(value), " 0 ") << value;
  }
  std::string text;
  AppendRecordNumberLine(text, FLT_MAX);
  EXPECT_EQ(text, " 3.402823E+38 \r\n");
}

TEST(RecordNumbers, LineThatIsNotAFiniteNumberReadsAsZero) {
  for (const char* line : {" INF ", "-INF", " NAN ", "nan", " 1E+39 ", "-3.5E+38"}) {
    EXPECT_EQ(RecordNumber(std::string_view(line)), 0) << line;
  }
  EXPECT_EQ(RecordNumber(std::string_view(" 3.402823E+38 ")), 3.402823e38f);
}

}  // namespace

}  // namespace tickerhouse
