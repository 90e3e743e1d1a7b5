// Any bytes as a saved game, parsed: reading never fails, a refused save says
// why and hands back nothing, and an accepted one holds only what a game can
// reach: finite numbers, no negative money, holding or price, the built-in
// surnames, a known version, a generator that can run, and (for a game of a
// few weeks) a worth that the records can hold.
//
// Each input is resealed first (save_input.h), so that its fields are what
// is tested; one input in eight (by its hash) is also read as it stands, so
// that cut and damaged saves are too. The whole game, loaded and saved back,
// is fuzz_saved_game_round_trip's.
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/generator.h"
#include "core/builtin_data.h"
#include "flow/save_format.h"
#include "save_input.h"
#include "store/record_file.h"

using namespace tickerhouse;

namespace {

// Days within which no bound is near what a float holds: a save of so short
// a game can always be valued at its end.
constexpr int kShortGame = 20;
constexpr std::uint32_t kUntouched = 0xDEADBEEF;

bool Finite(float value) {
  return std::isfinite(value);
}

// What an accepted save promises its game.
bool Reachable(const SavedGame& saved) {
  const GameState& s = saved.state;
  if (s.numPlayers < 1 || s.numPlayers > kMaxPlayers) return false;
  if (s.day < 0 || s.indexHistory.size() != static_cast<std::size_t>(s.day) + 1) return false;
  if (s.surnameCount != static_cast<int>(kSurnames.size())) return false;
  if (s.version != kVersion && s.version != 4.12f) return false;
  for (const CompanySlot& c : s.slots) {
    if (c.sectorIndex < 0 || c.sectorIndex > kUnitTrustSector || c.volatility < 0) return false;
    if (!(c.price >= 0) || !(c.dividend >= 0) || !Finite(c.dividendTrend)) return false;
    if (!Finite(c.yieldPercent) || !Finite(c.indexWeight) || !Finite(c.sharesOutstanding)) {
      return false;
    }
  }
  for (const Player& p : s.players) {
    if (!(p.money >= 0) || !Finite(p.money) || !Finite(p.periodDividend)) return false;
    if (!Finite(p.finalWorth) || !Finite(p.totalShares)) return false;
  }
  for (const auto& row : s.holdings) {
    for (float held : row) {
      if (!(held >= 0) || !Finite(held)) return false;
    }
  }
  for (float index : s.indexHistory) {
    if (!Finite(index)) return false;
  }
  for (const StatsSlot& slot : s.stats.slot) {
    if (!Finite(slot.value)) return false;
  }
  if (s.day <= kShortGame) {
    // Valued as the results are: worth and shares stay within a float.
    for (int p = 1; p <= s.numPlayers; ++p) {
      double worth = s.players[p].money;
      double shares = 0;
      for (int c = 1; c <= kSlots; ++c) {
        worth += double(s.slots[c].price) * s.holdings[c][p];
        shares += s.holdings[c][p];
      }
      if (worth >= FLT_MAX || shares >= FLT_MAX) return false;
    }
  }
  return true;
}

void Parse(std::string_view text, std::string_view index) {
  static SavedGame* saved = new SavedGame;  // never destroyed
  static MersenneRandom* generator = new MersenneRandom;
  RecordLineReader file(text, kMaxSaveBytes);
  const IndexOpener openIndex = [index] { return std::make_unique<RecordLineReader>(index); };
  saved->seed = kUntouched;
  const Status read = ReadSavedLines(file, openIndex, true, saved);
  if (!read.ok()) {
    if (read.reason().empty()) __builtin_trap();      // refused without a reason
    if (saved->seed != kUntouched) __builtin_trap();  // or with half a game handed back
    return;
  }
  if (!Reachable(*saved)) __builtin_trap();
  // The generator takes the state or refuses it; one it takes can run.
  if (generator->SetStateText(saved->random)) {
    std::uint32_t any = 0;
    for (int i = 0; i < MersenneRandom::kWords + 1; ++i) any |= generator->Next();
    if (any == 0) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::string* resealed = new std::string;  // its buffer serves every input
  const SaveInput input(data, size);
  const std::uint64_t hash = Reseal(input.text, *resealed);
  Parse(*resealed, input.index);
  if (hash % 8 == 0) Parse(input.text, input.index);
  return 0;
}
