#include "support/saved_games.h"

#include <cfloat>
#include <cmath>
#include <iterator>

#include "console/devices.h"
#include "core/builtin_data.h"
#include "flow/saved_game.h"

namespace tickerhouse {

namespace {

// Values that a careless format loses: fractions, denormals, signed zero,
// money past 2^24 pence, the extremes of the finite float range.
constexpr float kOddFloats[] = {0.1f,       -0.0f,    1e-45f,          1.17549435e-38f / 3,
                                0.3333333f, -3.25f,   16777217.0f * 3, 123456792.0f,
                                FLT_MAX,    -FLT_MAX, 4.12f,           5000.0f,
                                1e-7f};

float Odd(int i) {
  return kOddFloats[i % std::size(kOddFloats)] * (i % 3 == 2 ? -1.0f : 1.0f);
}

// An odd value brought within what a game can reach: its size below `most`
// (its bits kept when it is already), its sign kept only where `signed`.
float OddWithin(int i, float most, bool keepSign = false) {
  const float odd = Odd(i);
  const float size = std::fmod(std::fabs(odd), most);
  return keepSign ? std::copysign(size, odd) : size;
}

// Names with everything a line-based format may trip on.
const char* const kOddNames[] = {"Ann, Bob & Co",
                                 "\234100 Club",  // \234 is the pound sign, code 156
                                 " leading blank", "trailing blank ", "", "a=b: c; \"d\"",
                                 "\x01\x1B\x7F\xFF\xB0",
                                 // no text holds CR or LF: both end a line
                                 "\x0B\x0C\x1A tab, feed, EOF", "x", "Twenty characters!!"};

std::string OddName(int i) {
  return kOddNames[i % std::size(kOddNames)] + std::to_string(i % 7);
}

// Every field of the state set to something awkward that a game of 600 days
// can still reach (a save refuses the rest), a 600-day history.
void FillAwkward(GameState& s) {
  s.day = 599;
  s.daysToDividend = 0;
  s.quitRequested = 0;
  s.askedLastRound = 1;
  s.numPlayers = 6;
  s.surnameCount = static_cast<int>(kSurnames.size());
  s.version = kVersion;
  s.creditYear = kCreditYear;
  s.titleText = "Title, with \x9C";
  s.creditText = "TH-412-WORKS";
  int k = 0;
  for (int i = 0; i <= kSlots; ++i) {
    CompanySlot& c = s.slots[i];
    c.active = i == 0 || i % 2 == 1;
    c.companyName = OddName(k++) + " Oil Company";
    c.sectorIndex = i == 7 ? kUnitTrustSector : i % 10;
    c.price = OddWithin(k++, 30000);
    c.dividend = OddWithin(k++, 2000);
    c.dividendTrend = -OddWithin(k++, 1900, true);
    c.volatility = i == 0 ? 0 : 2 + i % 5;
    c.overvaluedStreak = i * 3;
    c.isUnitTrust = i == 7 || i == 4;
    c.yieldPercent = OddWithin(k++, 30000);
    c.indexWeight = std::fabs(Odd(k++));
    c.sharesOutstanding = std::fabs(Odd(k++));
  }
  for (int p = 0; p <= kMaxPlayers; ++p) {
    Player& pl = s.players[p];
    pl.playerName = OddName(k++);
    pl.money = 16777216.0f + 4 * p;
    pl.periodDividend = std::fabs(Odd(k++));
    pl.finalWorth = std::fabs(Odd(k++));
    pl.totalShares = std::fabs(Odd(k++));
  }
  for (int i = 0; i <= kSlots; ++i) {
    // A closed slot is held by no player.
    for (int p = 0; p <= kMaxPlayers; ++p) {
      s.holdings[i][p] = s.slots[i].active || p == 0 ? std::fabs(Odd(k++) / 7) : 0;
    }
  }
  for (int i = 0; i <= kUnitTrustSector; ++i) {
    s.sectors[i].sectorName = OddName(k++);
    s.sectors[i].sectorColour = (i * 5) % 32;
  }
  s.indexHistory.clear();
  for (int d = 0; d < 600; ++d) {
    s.indexHistory.push_back(d % 5 == 0 ? OddWithin(d, 1e6f) : 5000.0f + d * 0.1f);
  }
  for (int i = 0; i <= kSurnameEntries; ++i) s.surnames[i] = OddName(k++);
  for (int i = 0; i <= kStatsSlots; ++i) {
    s.stats.slot[i].holder = OddName(k++) + " 06-15-2026";
    s.stats.slot[i].value = Odd(k++);
  }
  for (int i = 0; i <= kCategories; ++i) s.stats.categoryName[i] = OddName(k++);
  for (int i = 0; i <= kHighScoreEntries; ++i) {
    s.highScores.entry[i].name = OddName(k++);
    s.highScores.entry[i].perDay = Odd(k++);
    s.highScores.entry[i].year = 1998 + i;
    s.highScores.entry[i].shares = Odd(k++);
  }
}

}  // namespace

void SaveFolderTest::MakeAwkwardGame(TestGame& t) {
  t.game.dataDir = folder.path;
  t.game.seed = 4000000123u;
  FillAwkward(t.state());
  for (int i = 0; i < 1000; ++i) RandomUnit(t.con());
  SetColour(t.con(), 26);
}

void SaveFolderTest::MakeSmallGame(TestGame& t) {
  t.game.dataDir = folder.path;
  t.game.seed = 7;
  t.state().numPlayers = 2;
  t.state().surnameCount = static_cast<int>(kSurnames.size());
  t.state().players[1] = {"Ann", 10000, 0, 0, 0};
  t.state().players[2] = {"Bob, Jr", 10000, 0, 0, 0};
  t.state().slots[1] = {1, "Abel Oil Company", 3, 120, 2.4f, 0, 4, 0, 0, 0, 0, 0};
  t.state().holdings[1][1] = 2.5f;
  t.state().daysToDividend = 3;
}

std::vector<float> NextDraws(TestGame& t, int n) {
  std::vector<float> draws;
  for (int i = 0; i < n; ++i) draws.push_back(RandomUnit(t.con()));
  return draws;
}

std::string MessageRows(const Screen& screen) {
  std::string text;
  for (int row = 1; row <= 3; ++row) {
    const std::string line = TrimmedRow(screen, row);
    if (line.empty()) break;
    text += (text.empty() || text.back() == ' ' ? "" : " ") + line;
  }
  return text;
}

void EndRun(TestGame& t) {
  t.game.save.lock.Release();
}

void NextDay(GameState& s) {
  ++s.day;
  s.daysToDividend = (s.daysToDividend + kDaysPerPeriod - 1) % kDaysPerPeriod;
  s.indexHistory.push_back(5000 + s.day);
}

}  // namespace tickerhouse
