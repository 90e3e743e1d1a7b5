// The whole game in one record: plain data, no behaviour.
//
// Every number the game computes with is a float and every step is stored as
// a float, so replays match to the penny. Counters, flags, slot and player
// numbers are ints where every comparison and printed value stays the same.
// Text is held in code page 437, one byte a character (kPound, in
// console/cp437.h, is the pound).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "base/version.h"

namespace tickerhouse {

inline constexpr int kSlots = 8;               // share slots 1..8; slot 0 is the sentinel
inline constexpr int kMaxPlayers = 6;          // players 1..6
inline constexpr float kStartingCash = 10000;  // pence
inline constexpr int kMaxNameLength = 20;
inline constexpr int kCompanySectors = 9;
inline constexpr int kUnitTrustSector = 10;
inline constexpr int kCategories = 9;  // named statistics categories
inline constexpr int kStatsSlots = 20;
inline constexpr int kHighScoreEntries = 20;
inline constexpr int kSurnameEntries = 340;
inline constexpr float kStartingIndex = 5000;
inline constexpr int kDaysPerPeriod = 4;
inline constexpr float kCreditYear = 1998;
inline constexpr const char* kTitleText = "Tickerhouse";

struct CompanySlot {
  int active = 0;           // 1 while listed
  std::string companyName;  // stays when the slot closes
  int sectorIndex = 0;      // 1..9 company, 10 unit trust, 0 empty
  float price = 0;          // whole pence
  float dividend = 0;       // pence per share
  float dividendTrend = 0;  // pence added to 2% of the price
  int volatility = 0;       // 2..6 once filled, steps per day
  int overvaluedStreak = 0;
  int isUnitTrust = 0;
  float yieldPercent = 0;
  float indexWeight = 0;
  float sharesOutstanding = 0;
};

struct Player {
  std::string playerName;    // 1..20 characters
  float money = 0;           // pence
  float periodDividend = 0;  // pence, whole after a dividend day
  float finalWorth = 0;      // pence, at the end of the game
  float totalShares = 0;     // at the end of the game; holdings may be fractional
};

struct Sector {
  std::string sectorName;
  int sectorColour = 0;
};

struct StatsSlot {
  std::string holder;
  float value = 0;
};

// Slots 1..20 (entry 0 unused); categoryName 1..9 (entry 0 unused).
struct StatsBook {
  std::array<StatsSlot, kStatsSlots + 1> slot{};
  std::array<std::string, kCategories + 1> categoryName{};
};

struct HighScoreEntry {
  std::string name;
  float perDay = 0;  // pounds per day, whole pence / 100
  float year = 0;    // 0 for fillers
  float shares = 0;
};

// Entries 1..20 (entry 0 unused).
struct HighScoreTable {
  std::array<HighScoreEntry, kHighScoreEntries + 1> entry{};
};

struct GameState {
  int day = 0;
  int daysToDividend = 0;
  int quitRequested = 0;
  int askedLastRound = 0;
  int numPlayers = 0;
  int surnameCount = 0;
  float version = kVersion;
  float creditYear = kCreditYear;
  std::string titleText = kTitleText;
  std::string creditText;

  std::array<CompanySlot, kSlots + 1> slots{};
  std::array<Player, kMaxPlayers + 1> players{};  // 1..6
  // holdings[slot][player], slots 1..8, players 1..6; may hold fractions.
  std::array<std::array<float, kMaxPlayers + 1>, kSlots + 1> holdings{};
  std::array<Sector, kUnitTrustSector + 1> sectors{};  // 0 = no sector, colour 0
  // Entry d is the index at the end of day d; it grows with the game.
  std::vector<float> indexHistory;
  std::array<std::string, kSurnameEntries + 1> surnames{};  // 1..340
  StatsBook stats;
  HighScoreTable highScores;
};

// A fresh state: everything zero or empty, then the sentinel slot 0 (listed,
// price 100, so that the pass answer 0 names an "active" slot) and the
// index of day 0.
GameState CreateGameState();

// The colour a slot is shown in: its sector's colour, 0 for an empty slot.
int SlotColour(const GameState& state, int slot);

}  // namespace tickerhouse
