#include "flow/save_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/limits.h"
#include "base/palette.h"
#include "base/status.h"
#include "core/builtin_data.h"
#include "core/game.h"
#include "flow/saved_game.h"
#include "store/record_file.h"

namespace tickerhouse {

// The most days a save may claim: far beyond any game anyone plays, and few
// enough that the index history it brings (4 bytes a day, held whole while
// the game goes on) keeps the whole program well under 32 MB.
constexpr int kMaxDay = 1'000'000;
// Enough that no save the game writes comes near it: its fields take well
// under a megabyte, and an index entry's line at most 26 bytes.
extern constexpr std::size_t kMaxSaveBytes =
    (std::size_t{1} << 20) + std::size_t{26} * (kMaxDay + 1);
static_assert(kMaxSaveBytes < kMaxReadBytes);

namespace {

constexpr std::string_view kFormatName = "Tickerhouse saved game, format ";
// Format 1 held the whole index history in the save itself; both are read.
constexpr int kFormatVersion = 2;
constexpr int kOldFormatVersion = 1;
constexpr std::string_view kClosingLine = "end of saved game";
constexpr int kMaxColour = kWhite + kBlink;
constexpr int kMaxVolatility = 6;
// No text of the game is longer than a typed line.
constexpr std::size_t kMaxText = kMaxLineLength;
// A reason taken from the file is cut to this before it is shown.
constexpr std::size_t kMaxShownText = 12;
// The game versions whose saves this program continues.
constexpr float kKnownVersions[] = {4.12f, kVersion};
// The fields of a save (719), and a few over.
constexpr std::size_t kPlannedFields = 768;

// A field's key: a word, then whichever of a number, a word and a second
// number it has, one blank between each: "day", "slot 3 price",
// "holding 2 5", "index 17". Neither reading nor writing makes a string of it.
struct Key {
  const char* head;
  int n = -1;
  const char* field = nullptr;
  int m = -1;
};

void AppendKey(std::string& out, const Key& key) {
  char digits[16];
  const auto number = [&](int value) {
    out.push_back(' ');
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
  };
  out.append(key.head);
  if (key.n >= 0) number(key.n);
  if (key.field != nullptr) out.append(1, ' ').append(key.field);
  if (key.m >= 0) number(key.m);
}

std::string KeyText(const Key& key) {
  std::string text;
  AppendKey(text, key);
  return text;
}

// The value of a line "KEY VALUE" (what follows the key and one blank);
// false when the line is not the key's. The key is spelled out in place and
// compared at once.
bool ValueOf(std::string_view line, const Key& key, std::string_view* value) {
  char text[64];
  char* at = text;
  char* const end = text + sizeof text;
  const auto word = [&](const char* w) {
    const std::size_t size = std::char_traits<char>::length(w);
    if (size > static_cast<std::size_t>(end - at)) return false;
    at = std::copy_n(w, size, at);
    return true;
  };
  const auto number = [&](int n) {
    if (at == end) return false;
    *at++ = ' ';
    const auto [ptr, ec] = std::to_chars(at, end, n);
    at = ptr;
    return ec == std::errc();
  };
  if (!word(key.head)) return false;
  if (key.n >= 0 && !number(key.n)) return false;
  if (key.field != nullptr && !(word(" ") && word(key.field))) return false;
  if (key.m >= 0 && !number(key.m)) return false;
  if (!word(" ")) return false;
  const std::string_view spelled(text, static_cast<std::size_t>(at - text));
  if (line.substr(0, spelled.size()) != spelled) return false;
  *value = line.substr(spelled.size());
  return true;
}

// What a number of the save can hold. Every one is finite; most have bounds
// that grow with the days the game has run (Reached below).
enum class Reach {
  kFinite,    // from a record file, which may hold any finite number
  kVersion,   // a known version of the game
  kYear,      // the credit year, which nothing changes
  kPrice,     // of a share
  kDividend,  // per share
  kTrend,     // the dividend's trend, either way
  kYield,     // per cent
  kWealth,    // a player's money, dividend income and final worth
  kHolding,   // one player's shares of a slot, or of all slots
  kShares,    // all players' shares of a slot
  kWeight,    // a slot's weight in the index
  kIndex,     // the market index
};

// The most each kind of value can reach after `day` days of play, in the
// worst case the rules allow:
// - A price rises at most 33 pence a day: 8 from a soaring price, 4 from the
//   feelgood factor, 5 each from the oil baron, a new product line and a
//   window display (or go-faster stripes), and 6 from the drift's steps. A
//   company starts at 100, a unit trust at the average listed price, and a
//   buy-back leaves 100.
// - The dividend trend rises at most 1.6 a day (0.4 + 0.3 + 0.3 from the
//   news, 0.1 from each of up to 6 steps) and falls less; the dividend is 2%
//   of the price plus the trend.
// - A player's wealth (money plus shares at their prices) only moves through
//   the shares held: trades swap one for the other at the price, a buy-back
//   pays below it, and a day adds at most the price's 33 pence, a bonus of a
//   third of a dividend and a dividend per share. Every share is priced at 7
//   or more when it is bought or valued, so the shares are at most a seventh
//   of the wealth, and the wealth grows by at most (33 + 4/3 dividend) / 7 of
//   itself a day. From 10000 pence that is 2e15 by day 12 and passes what a
//   float holds by day 32, from which finiteness is the bound.
// Each bound is doubled for single precision's rounding, which over at most
// kMaxDay days of some sixteen steps each compounds to less than that.
struct Reached {
  double price;
  double trend;
  double dividend;
  double wealth;
};

Reached ReachedAfter(int day) {
  const auto price = [](double d) { return 100 + 33 * d; };
  const auto dividend = [&price](double d) { return 0.02 * price(d) + 1.6 * d; };
  double wealth = kStartingCash;
  for (int d = 1; d <= day && wealth <= FLT_MAX; ++d) wealth *= 1 + (33 + dividend(d) * 4 / 3) / 7;
  return {2 * price(day), 2 * 1.6 * day, 2 * dividend(day), 2 * wealth};
}

// The least float at or above `bound` (FLT_MAX past it: then finite is all).
float FloatAtLeast(double bound) {
  if (!(bound < FLT_MAX)) return FLT_MAX;
  const float near = static_cast<float>(bound);
  return near < bound ? std::nextafter(near, FLT_MAX) : near;
}

struct Bounds {
  float lo;
  float hi;
};

Bounds BoundsOf(Reach reach, const Reached& r) {
  constexpr float kLeastPrice = 7;  // when a share is bought or valued
  const auto most = [](double bound) { return Bounds{0, FloatAtLeast(bound)}; };
  const double holding = r.wealth / kLeastPrice;
  switch (reach) {
    case Reach::kFinite:
      return {-FLT_MAX, FLT_MAX};
    case Reach::kVersion:
    case Reach::kYear:
      break;  // told apart by value, not by bounds
    case Reach::kPrice:
      return most(r.price);
    case Reach::kDividend:
      return most(r.dividend);
    case Reach::kTrend:
      return {-FloatAtLeast(r.trend), FloatAtLeast(r.trend)};
    case Reach::kYield:
      return most(100 * r.dividend / kLeastPrice);
    case Reach::kWealth:
      return most(r.wealth);
    case Reach::kHolding:
      return most(holding);
    case Reach::kShares:
      return most(kMaxPlayers * holding);
    case Reach::kWeight:
      return most(kMaxPlayers * holding / 2 + 75);
    case Reach::kIndex:
      return most(50 * r.price);
  }
  return {-FLT_MAX, FLT_MAX};
}

// Whether a number read for a field of this reach is one a game can hold.
bool Reachable(float value, Reach reach, const Reached& r) {
  if (!std::isfinite(value)) return false;
  if (reach == Reach::kVersion) {
    return std::find(std::begin(kKnownVersions), std::end(kKnownVersions), value) !=
           std::end(kKnownVersions);
  }
  if (reach == Reach::kYear) return value == kCreditYear;
  const Bounds b = BoundsOf(reach, r);
  return value >= b.lo && value <= b.hi;
}

// The same, for writing: the state is the game's own, never copied.
struct SavedView {
  const GameState& state;
  std::uint32_t seed;
  int colour;
  std::string random;
  long indexed;
  std::uint64_t indexCheck;
};

std::uint64_t Checksum(const std::vector<std::string>& lines, std::size_t count) {
  std::uint64_t hash = kChecksumStart;
  for (std::size_t i = 0; i < count; ++i) hash = AddToChecksum(hash, lines[i]);
  return hash;
}

std::string HexText(std::uint64_t value, int digits) {
  char text[24];
  std::snprintf(text, sizeof text, "%0*llx", digits, static_cast<unsigned long long>(value));
  return text;
}

struct SaveWriter {
  std::vector<std::string> lines;

  void Put(const Key& key, std::string_view value) {
    std::string& line = lines.emplace_back();
    AppendKey(line, key);
    line.append(1, ' ').append(value);
  }
  void Int(const Key& key, int value, int, int) { Put(key, std::to_string(value)); }
  void Seed(const Key& key, std::uint32_t value) { Put(key, std::to_string(value)); }
  void Float(const Key& key, float value, Reach) {
    Put(key, HexText(std::bit_cast<std::uint32_t>(value), 8));
  }
  void Text(const Key& key, const std::string& value, std::size_t = kMaxText) { Put(key, value); }
  void History(const std::vector<float>& history, long indexed, std::uint64_t indexCheck) {
    Put({"history"}, std::to_string(history.size()));
    Put({"indexed"}, std::to_string(indexed));
    Put({"indexCheck"}, HexText(indexCheck, 16));
    for (std::size_t d = static_cast<std::size_t>(indexed); d < history.size(); ++d) {
      lines.push_back(IndexLine(d, history[d]));
    }
  }
};

// Every field of the save, in the order of the file. The writer and the
// reader walk the same list, so they cannot disagree about the format. The
// ranges are those the rules let a field reach; the reader refuses the rest.
template <class Io, class Saved>
void VisitFields(Io& io, Saved& saved) {
  auto& s = saved.state;
  io.Seed({"seed"}, saved.seed);
  io.Int({"colour"}, saved.colour, 0, kMaxColour);
  io.Int({"day"}, s.day, 0, kMaxDay);
  io.Int({"daysToDividend"}, s.daysToDividend, 0, kDaysPerPeriod - 1);
  // A save is taken only while the game goes on.
  io.Int({"quitRequested"}, s.quitRequested, 0, 0);
  io.Int({"askedLastRound"}, s.askedLastRound, 0, 1);
  io.Int({"numPlayers"}, s.numPlayers, 1, kMaxPlayers);
  // Every game draws its surnames from the same built-in list.
  constexpr int kSurnameCount = static_cast<int>(kSurnames.size());
  io.Int({"surnameCount"}, s.surnameCount, kSurnameCount, kSurnameCount);
  io.Float({"version"}, s.version, Reach::kVersion);
  io.Float({"creditYear"}, s.creditYear, Reach::kYear);
  io.Text({"titleText"}, s.titleText);
  io.Text({"creditText"}, s.creditText);
  for (int i = 0; i <= kSlots; ++i) {
    auto& slot = s.slots[i];
    io.Int({"slot", i, "active"}, slot.active, 0, 1);
    io.Text({"slot", i, "companyName"}, slot.companyName);
    io.Int({"slot", i, "sectorIndex"}, slot.sectorIndex, 0, kUnitTrustSector);
    io.Float({"slot", i, "price"}, slot.price, Reach::kPrice);
    io.Float({"slot", i, "dividend"}, slot.dividend, Reach::kDividend);
    io.Float({"slot", i, "dividendTrend"}, slot.dividendTrend, Reach::kTrend);
    io.Int({"slot", i, "volatility"}, slot.volatility, 0, kMaxVolatility);
    io.Int({"slot", i, "overvaluedStreak"}, slot.overvaluedStreak, 0, kMaxDay);
    io.Int({"slot", i, "isUnitTrust"}, slot.isUnitTrust, 0, 1);
    io.Float({"slot", i, "yieldPercent"}, slot.yieldPercent, Reach::kYield);
    io.Float({"slot", i, "indexWeight"}, slot.indexWeight, Reach::kWeight);
    io.Float({"slot", i, "sharesOutstanding"}, slot.sharesOutstanding, Reach::kShares);
  }
  for (int p = 0; p <= kMaxPlayers; ++p) {
    auto& player = s.players[p];
    io.Text({"player", p, "playerName"}, player.playerName);
    // A purchase never costs more than the money there is.
    io.Float({"player", p, "money"}, player.money, Reach::kWealth);
    io.Float({"player", p, "periodDividend"}, player.periodDividend, Reach::kWealth);
    io.Float({"player", p, "finalWorth"}, player.finalWorth, Reach::kWealth);
    io.Float({"player", p, "totalShares"}, player.totalShares, Reach::kHolding);
  }
  for (int i = 0; i <= kSlots; ++i) {
    for (int p = 0; p <= kMaxPlayers; ++p) {
      // A sale never sells more than is held.
      io.Float({"holding", i, {}, p}, s.holdings[i][p], Reach::kHolding);
    }
  }
  for (int i = 0; i <= kUnitTrustSector; ++i) {
    io.Text({"sector", i, "sectorName"}, s.sectors[i].sectorName);
    io.Int({"sector", i, "sectorColour"}, s.sectors[i].sectorColour, 0, kMaxColour);
  }
  for (int i = 0; i <= kSurnameEntries; ++i) io.Text({"surname", i}, s.surnames[i]);
  // The statistics book and the high score table came from their files.
  for (int i = 0; i <= kStatsSlots; ++i) {
    io.Text({"stat", i, "holder"}, s.stats.slot[i].holder);
    io.Float({"stat", i, "value"}, s.stats.slot[i].value, Reach::kFinite);
  }
  for (int i = 0; i <= kCategories; ++i) io.Text({"categoryName", i}, s.stats.categoryName[i]);
  for (int i = 0; i <= kHighScoreEntries; ++i) {
    auto& entry = s.highScores.entry[i];
    io.Text({"highScore", i, "name"}, entry.name);
    io.Float({"highScore", i, "perDay"}, entry.perDay, Reach::kFinite);
    io.Float({"highScore", i, "year"}, entry.year, Reach::kFinite);
    io.Float({"highScore", i, "shares"}, entry.shares, Reach::kFinite);
  }
  io.History(s.indexHistory, saved.indexed, saved.indexCheck);
  io.Text({"random"}, saved.random, std::string::npos);
}

// One field of the list, as the reader takes it.
struct Field {
  enum class Kind { kInt, kSeed, kFloat, kText, kLongText, kHistory };
  Field(const Key& key, Kind kind, void* to, int lo = 0, int hi = 0, Reach reach = Reach::kFinite)
      : key(key), kind(kind), reach(reach), lo(lo), hi(hi), to(to) {}
  Key key;
  Kind kind;
  Reach reach;  // of a number
  int lo;       // of a whole number
  int hi;
  void* to;  // the int, std::uint32_t, float or std::string the kind says
};

// The fields of a save in their order, each with where it goes, so that the
// lines can be taken as they are read (none is kept).
struct SavePlan {
  std::vector<Field> fields;
  std::vector<float>* history = nullptr;
  long* indexed = nullptr;
  std::uint64_t* indexCheck = nullptr;

  void Int(const Key& key, int& value, int lo, int hi) {
    fields.emplace_back(key, Field::Kind::kInt, &value, lo, hi);
  }
  void Seed(const Key& key, std::uint32_t& value) {
    fields.emplace_back(key, Field::Kind::kSeed, &value);
  }
  void Float(const Key& key, float& value, Reach reach) {
    fields.emplace_back(key, Field::Kind::kFloat, &value, 0, 0, reach);
  }
  void Text(const Key& key, std::string& value, std::size_t most = kMaxText) {
    fields.emplace_back(key, most == kMaxText ? Field::Kind::kText : Field::Kind::kLongText,
                        &value);
  }
  void History(std::vector<float>& entries, long& count, std::uint64_t& check) {
    fields.emplace_back(Key{"history"}, Field::Kind::kHistory, nullptr);
    history = &entries;
    indexed = &count;
    indexCheck = &check;
  }
};

template <class T>
bool Whole(std::string_view text, T* value, int base = 10) {
  const char* first = text.data();
  const char* last = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(first, last, *value, base);
  return !text.empty() && ec == std::errc() && ptr == last;
}

bool FloatBits(std::string_view text, float* value) {
  std::uint32_t bits = 0;
  if (text.size() != 8 || !Whole(text, &bits, 16)) return false;
  *value = std::bit_cast<float>(bits);
  return true;
}

// Takes the fields' lines one at a time, in the order of the plan: only a
// sound number, and only within what the rules let the field reach; anything
// else no game can have left. The first fault is kept, naming its line.
class SaveParser {
 public:
  SaveParser(const SavePlan& plan, int version, bool withHistory, const IndexOpener& openIndex,
             SavedGame& read)
      : plan_(plan),
        version_(version),
        withHistory_(withHistory),
        openIndex_(openIndex),
        read_(read) {}

  // Line `number` (from 0) of the save, a field's: three more lines follow.
  void Take(std::size_t number, std::string_view line) {
    if (!failure_.empty()) return;
    if (next_ == plan_.fields.size()) return Fail(number, "one line too many");
    const Field& f = plan_.fields[next_];
    if (f.kind == Field::Kind::kHistory) return HistoryLine(number, line);
    std::string_view value;
    if (!ValueOf(line, f.key, &value)) return Fail(number, "not " + KeyText(f.key));
    switch (f.kind) {
      case Field::Kind::kInt: {
        int read = 0;
        if (!Whole(value, &read)) return Fail(number, KeyText(f.key) + " is not a number");
        if (read < f.lo || read > f.hi) return Fail(number, KeyText(f.key) + " out of range");
        *static_cast<int*>(f.to) = read;
        break;
      }
      case Field::Kind::kSeed:
        if (!Whole(value, static_cast<std::uint32_t*>(f.to))) {
          return Fail(number, KeyText(f.key) + " is not a number");
        }
        break;
      case Field::Kind::kFloat:
        if (!Number(number, f.key, value, f.reach, static_cast<float*>(f.to))) return;
        break;
      case Field::Kind::kText:
        if (value.size() > kMaxText) return Fail(number, KeyText(f.key) + " too long");
        [[fallthrough]];
      case Field::Kind::kLongText:
        static_cast<std::string*>(f.to)->assign(value);
        break;
      case Field::Kind::kHistory:
        break;
    }
    ++next_;
  }

  // The fields' lines have ended: line `number` is the first of the last
  // three. The list must be done.
  void End(std::size_t number) {
    if (!failure_.empty() || next_ == plan_.fields.size()) return;
    Fail(number, "no " + KeyText(ExpectedKey()));
  }

  void Fail(std::size_t number, const std::string& why) {
    if (failure_.empty()) failure_ = "line " + std::to_string(number + 1) + ": " + why;
  }

  const std::string& failure() const { return failure_; }

 private:
  // The index history: its count, where the index file's lines end and
  // their checksum, then the entries the save holds itself.
  enum class Stage { kCount, kIndexed, kIndexCheck, kEntries };

  Key ExpectedKey() const {
    const Field& f = plan_.fields[next_];
    if (f.kind != Field::Kind::kHistory) return f.key;
    switch (stage_) {
      case Stage::kCount:
        return {"history"};
      case Stage::kIndexed:
        return {"indexed"};
      case Stage::kIndexCheck:
        return {"indexCheck"};
      case Stage::kEntries:
        break;
    }
    return {"index", static_cast<int>(entry_)};
  }

  // What the day read lets the numbers reach (every number comes after it).
  const Reached& Limits() {
    if (!reached_) reached_ = ReachedAfter(read_.state.day);
    return *reached_;
  }

  bool Number(std::size_t number, const Key& key, std::string_view text, Reach reach, float* to) {
    float read = 0;
    if (!FloatBits(text, &read)) {
      Fail(number, KeyText(key) + " is not a number");
      return false;
    }
    if (!Reachable(read, reach, Limits())) {
      Fail(number, KeyText(key) + " out of range");
      return false;
    }
    *to = read;
    return true;
  }

  void HistoryLine(std::size_t number, std::string_view line) {
    const Key key = ExpectedKey();
    std::string_view value;
    if (!ValueOf(line, key, &value)) return Fail(number, "not " + KeyText(key));
    switch (stage_) {
      case Stage::kCount:
        // Entry d is the index at the end of day d, and the save is taken
        // before day + 1: exactly day + 1 entries, so a damaged count
        // allocates nothing.
        if (!Whole(value, &count_)) return Fail(number, "history is not a number");
        if (count_ != static_cast<long>(read_.state.day) + 1) {
          return Fail(number, "history out of range");
        }
        if (version_ == kOldFormatVersion) return BeginEntries();
        stage_ = Stage::kIndexed;
        return;
      case Stage::kIndexed:
        if (!Whole(value, plan_.indexed)) return Fail(number, "indexed is not a number");
        if (*plan_.indexed < 0 || *plan_.indexed > count_) {
          return Fail(number, "indexed out of range");
        }
        stage_ = Stage::kIndexCheck;
        return;
      case Stage::kIndexCheck:
        if (value.size() != 16 || !Whole(value, plan_.indexCheck, 16)) {
          return Fail(number, "indexCheck is not a number");
        }
        return BeginEntries();
      case Stage::kEntries:
        if (!Number(number, key, value, Reach::kIndex, &Entry(entry_))) return;
        if (++entry_ == count_) ++next_;
        return;
    }
  }

  float& Entry(long d) {
    return withHistory_ ? (*plan_.history)[static_cast<std::size_t>(d)] : dropped_;
  }

  // Without `withHistory` the index history is checked and dropped: enough
  // to offer the save.
  void BeginEntries() {
    std::vector<float>& history = *plan_.history;
    history.clear();
    if (withHistory_) history.assign(static_cast<std::size_t>(count_), 0.0f);
    const long indexed = *plan_.indexed;
    if (indexed > 0 && !ReadIndexFile(indexed, *plan_.indexCheck)) return;
    entry_ = indexed;
    stage_ = Stage::kEntries;
    if (entry_ == count_) ++next_;
  }

  // The index file's faults name no line of the save.
  bool FailIndex(const std::string& why) {
    if (failure_.empty()) failure_ = why;
    return false;
  }

  // Takes the first `indexed` lines of the index file as they are read.
  bool ReadIndexFile(long indexed, std::uint64_t indexCheck) {
    const std::unique_ptr<RecordLineReader> index = openIndex_ ? openIndex_() : nullptr;
    std::uint64_t hash = kChecksumStart;
    long damaged = -1;  // the first damaged line; a short file is told first
    long d = 0;
    if (index != nullptr) {
      index->ForEach([&](std::string_view text) {
        hash = AddToChecksum(hash, text);
        std::string_view value;
        float entry = 0;
        if (damaged < 0) {
          if (ValueOf(text, {"index", static_cast<int>(d)}, &value) && FloatBits(value, &entry) &&
              Reachable(entry, Reach::kIndex, Limits())) {
            Entry(d) = entry;
          } else {
            damaged = d;
          }
        }
        return ++d < indexed;
      });
    }
    if (d < indexed) return FailIndex("the index file is missing or short");
    if (damaged >= 0) {
      return FailIndex("line " + std::to_string(damaged + 1) + " of the index file is damaged");
    }
    if (hash != indexCheck) return FailIndex("the index file does not match");
    return true;
  }

  const SavePlan& plan_;
  int version_;
  bool withHistory_;
  const IndexOpener& openIndex_;
  SavedGame& read_;
  std::string failure_;   // empty while every line so far was sound
  std::size_t next_ = 0;  // the plan's next field
  Stage stage_ = Stage::kCount;
  long count_ = 0;  // entries of the history
  long entry_ = 0;  // the next one the save holds
  float dropped_ = 0;
  std::optional<Reached> reached_;
};

// What the fields cannot say one by one: values that must agree. Empty when
// they do.
std::string Disagreement(const GameState& s) {
  // The period's days count down 3, 2, 1, 0 as the days count up from 1.
  if ((s.day + s.daysToDividend) % kDaysPerPeriod != kDaysPerPeriod - 1) {
    return "day and daysToDividend disagree";
  }
  if (s.slots[0].active != 1) return "slot 0 is not listed";
  for (int i = 1; i <= kSlots; ++i) {
    const CompanySlot& c = s.slots[i];
    const std::string slot = "slot " + std::to_string(i);
    // A slot takes 2 to 6 steps a day from its first company on, 0 before.
    if (c.volatility == 1 || (c.active == 1 && c.volatility == 0)) {
      return slot + " volatility out of range";
    }
    if (c.active == 1) {
      if (c.sectorIndex == 0) return slot + " is listed without a sector";
      if (c.isUnitTrust != (c.sectorIndex == kUnitTrustSector ? 1 : 0)) {
        return slot + " isUnitTrust and sectorIndex disagree";
      }
    } else {
      // A closed slot paid out or wiped out every holding.
      for (int p = 1; p <= s.numPlayers; ++p) {
        if (s.holdings[i][p] != 0) return slot + " is closed but held";
      }
    }
  }
  for (int p = 1; p <= s.numPlayers; ++p) {
    if (s.players[p].playerName.empty()) return "player " + std::to_string(p) + " has no name";
  }
  return "";
}

std::string FormatLine(int version) {
  return std::string(kFormatName) + std::to_string(version);
}

std::string Shown(std::string_view text) {
  return std::string(text.substr(0, kMaxShownText)) + (text.size() > kMaxShownText ? "..." : "");
}

// Which format version the first line names; an error when it is none this
// program reads.
Status FormatOf(std::string_view first, int* version) {
  if (first.substr(0, kFormatName.size()) != kFormatName) return Status::Error("not a saved game");
  const std::string_view number = first.substr(kFormatName.size());
  for (int known : {kFormatVersion, kOldFormatVersion}) {
    if (number.size() == 1 && number[0] == '0' + known) {
      *version = known;
      return Status::OK();
    }
  }
  return Status::Error("format version " + Shown(number) + ", not " +
                       std::to_string(kFormatVersion));
}

}  // namespace

std::uint64_t AddToChecksum(std::uint64_t hash, std::string_view line) {
  for (char ch : line) {
    hash ^= static_cast<unsigned char>(ch);
    hash *= 1099511628211ull;
  }
  hash ^= static_cast<unsigned char>('\n');
  hash *= 1099511628211ull;
  return hash;
}

std::string IndexLine(std::size_t d, float value) {
  return "index " + std::to_string(d) + " " + HexText(std::bit_cast<std::uint32_t>(value), 8);
}

bool SavedGameLines(const Game& g, long indexed, std::uint64_t indexCheck,
                    std::vector<std::string>* lines) {
  SavedView saved{g.state,
                  g.seed,
                  g.console.screen.colour,
                  g.console.random != nullptr ? g.console.random->StateText() : "",
                  indexed,
                  indexCheck};
  if (saved.random.empty() || saved.random.find('\n') != std::string::npos) return false;

  SaveWriter writer;
  writer.lines.reserve(1000);
  writer.lines.push_back(FormatLine(kFormatVersion));
  VisitFields(writer, saved);
  const std::size_t count = writer.lines.size() + 3;
  writer.lines.push_back("lines " + std::to_string(count));
  writer.lines.push_back("check " + HexText(Checksum(writer.lines, writer.lines.size()), 16));
  writer.lines.emplace_back(kClosingLine);
  *lines = std::move(writer.lines);
  return true;
}

Status ReadSavedLines(RecordLineReader& file, const IndexOpener& openIndex, bool withHistory,
                      SavedGame* saved) {
  SavedGame read;
  read.state = CreateGameState();
  SavePlan plan;
  plan.fields.reserve(kPlannedFields);
  VisitFields(plan, read);

  // The fields are taken as the lines come, but a fault among them is told
  // only once the whole file is known to be as it was written. A line is a
  // field's once three more follow it: the last three are the line count,
  // the checksum and the closing line, and no field is ever read from them.
  // Only those four lines are held, so a save of any length costs the
  // memory of a few lines; the checksum runs as the lines come.
  std::array<std::string, 4> held;
  std::size_t n = 0;  // lines read
  // The checksum of the lines read but the last two, but the last, and all.
  std::uint64_t hashes[3] = {kChecksumStart, kChecksumStart, kChecksumStart};
  int version = 0;
  Status format = Status::Error("the file is empty");
  std::optional<SaveParser> parser;
  file.ForEach([&](std::string_view line) {
    if (n == 0) {
      format = FormatOf(line, &version);
      if (!format.ok()) return false;
      parser.emplace(plan, version, withHistory, openIndex, read);
    } else if (n >= 4) {
      parser->Take(n - 3, held[(n - 3) % held.size()]);
    }
    held[n % held.size()].assign(line);
    hashes[0] = hashes[1];
    hashes[1] = hashes[2];
    hashes[2] = AddToChecksum(hashes[2], line);
    ++n;
    return true;
  });
  if (!format.ok()) return format;
  if (n >= 4) parser->End(n - 3);
  if (file.Cut()) return Status::Error("the file is bigger than any saved game");
  const auto fromEnd = [&](std::size_t k) -> const std::string& {
    return held[(n - k) % held.size()];
  };
  if (n < 4 || fromEnd(1) != kClosingLine) return Status::Error("the file is cut short");
  if (fromEnd(3) != "lines " + std::to_string(n)) return Status::Error("the line count is wrong");
  if (fromEnd(2) != "check " + HexText(hashes[0], 16)) {
    return Status::Error("the checksum does not match");
  }
  if (parser->failure().empty() && read.random.empty()) parser->Fail(n - 3, "no generator state");
  if (!parser->failure().empty()) return Status::Error(parser->failure());
  if (std::string why = Disagreement(read.state); !why.empty()) return Status::Error(why);
  *saved = std::move(read);
  return Status::OK();
}

bool GeneratorTakes(RandomSource* random, const std::string& state) {
  if (random == nullptr) return false;
  const std::string before = random->StateText();
  if (!random->SetStateText(state)) return false;
  random->SetStateText(before);
  return true;
}

void LoadSavedGame(Game& g, SavedGame& saved) {
  g.console.random->SetStateText(saved.random);
  g.state = std::move(saved.state);
  g.seed = saved.seed;
  g.console.screen.colour = saved.colour;
}

}  // namespace tickerhouse
