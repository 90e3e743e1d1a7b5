#include "flow/save_format.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/limits.h"
#include "base/palette.h"
#include "base/status.h"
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

constexpr const char* kFormatName = "Tickerhouse saved game, format ";
// Format 1 held the whole index history in the save itself; both are read.
constexpr int kFormatVersion = 2;
constexpr int kOldFormatVersion = 1;
constexpr const char* kClosingLine = "end of saved game";
constexpr int kMaxColour = kWhite + kBlink;
constexpr int kMaxVolatility = 6;
// No text of the game is longer than a typed line.
constexpr std::size_t kMaxText = kMaxLineLength;
// A reason taken from the file is cut to this before it is shown.
constexpr std::size_t kMaxShownText = 12;
constexpr float kHuge = std::numeric_limits<float>::max();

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

std::string Key(const char* table, int n, const char* field) {
  return std::string(table) + " " + std::to_string(n) + " " + field;
}

struct SaveWriter {
  std::vector<std::string> lines;

  void Put(const std::string& key, std::string_view value) {
    std::string line;
    line.reserve(key.size() + 1 + value.size());
    line.append(key).append(1, ' ').append(value);
    lines.push_back(std::move(line));
  }
  void Int(const std::string& key, int value, int, int) { Put(key, std::to_string(value)); }
  void Seed(const std::string& key, std::uint32_t value) { Put(key, std::to_string(value)); }
  void Float(const std::string& key, float value, float = -kHuge, float = kHuge) {
    Put(key, HexText(std::bit_cast<std::uint32_t>(value), 8));
  }
  void Text(const std::string& key, const std::string& value, std::size_t = kMaxText) {
    Put(key, value);
  }
  void History(const std::vector<float>& history, int, long indexed, std::uint64_t indexCheck) {
    Put("history", std::to_string(history.size()));
    Put("indexed", std::to_string(indexed));
    Put("indexCheck", HexText(indexCheck, 16));
    for (std::size_t d = static_cast<std::size_t>(indexed); d < history.size(); ++d) {
      lines.push_back(IndexLine(d, history[d]));
    }
  }
};
// The lines of a save as they are read, its closing three held back: no
// field is ever read from the line count, the checksum or the closing line,
// and no line is kept once it is taken, so a save of any length costs the
// memory of a few lines. The checksum runs as the lines come.
class SaveLines {
 public:
  explicit SaveLines(RecordLineReader& file) : file_(file) {}
  // The first line; false for an empty file.
  bool First(std::string* line) {
    if (!Pull()) return false;
    *line = Take();
    return true;
  }
  // Whether the next line is a field's: three more lines follow it.
  bool AtField() {
    while (ahead_.size() < 4 && Pull()) {
    }
    return ahead_.size() >= 4;
  }
  // The next line (after First or AtField).
  std::string Take() {
    std::string line = std::move(ahead_.front());
    ahead_.pop_front();
    return line;
  }
  // Reads on to the end, keeping the last three lines.
  void Finish() {
    while (Pull()) {
      if (ahead_.size() > 3) ahead_.pop_front();
    }
  }
  std::size_t count() const { return count_; }
  // After Finish: the k-th line from the end (1 is the last; k <= 3).
  const std::string& FromEnd(std::size_t k) const { return ahead_[ahead_.size() - k]; }
  // After Finish: the checksum of every line but the last two.
  std::uint64_t Checksum() const { return hashes_[0]; }

 private:
  bool Pull() {
    std::string line;
    if (!file_.Next(&line)) return false;
    ++count_;
    hashes_[0] = hashes_[1];
    hashes_[1] = hashes_[2];
    hashes_[2] = AddToChecksum(hashes_[2], line);
    ahead_.push_back(std::move(line));
    return true;
  }
  RecordLineReader& file_;
  std::deque<std::string> ahead_;  // read, not yet taken: at most four
  std::size_t count_ = 0;          // lines read
  // The checksum of the lines read but the last two, but the last, and all.
  std::uint64_t hashes_[3] = {kChecksumStart, kChecksumStart, kChecksumStart};
};

struct SaveReader {
  SaveLines& lines;
  std::size_t next;  // the number (from 0) of the next line
  int version;       // of the format
  // Without it the index history is checked and dropped: enough to offer
  // the save.
  bool withHistory;
  const IndexOpener& openIndex;
  std::string line;     // the line taken last
  std::string failure;  // empty while every line so far was sound

  bool Fail(const std::string& why) {
    if (failure.empty()) failure = "line " + std::to_string(next + 1) + ": " + why;
    return false;
  }
  // The value of the next line, which must be `key`.
  bool Take(const std::string& key, std::string_view* value) {
    if (!failure.empty()) return false;
    if (!lines.AtField()) return Fail("no " + key);
    line = lines.Take();
    if (line.size() <= key.size() || line.compare(0, key.size(), key) != 0 ||
        line[key.size()] != ' ') {
      return Fail("not " + key);
    }
    *value = std::string_view(line).substr(key.size() + 1);
    ++next;
    return true;
  }
  template <class T>
  static bool Whole(std::string_view text, T* value, int base = 10) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(first, last, *value, base);
    return !text.empty() && ec == std::errc() && ptr == last;
  }
  // The value refused: the failure names the line it stands on.
  void Refuse(const std::string& why) {
    --next;
    Fail(why);
  }
  template <class T>
  void Number(const std::string& key, T& value, T lo, T hi) {
    std::string_view text;
    if (!Take(key, &text)) return;
    T read = 0;
    if (!Whole(text, &read)) return Refuse(key + " is not a number");
    if (read < lo || read > hi) return Refuse(key + " out of range");
    value = read;
  }
  void Int(const std::string& key, int& value, int lo, int hi) { Number(key, value, lo, hi); }
  void Seed(const std::string& key, std::uint32_t& value) {
    std::string_view text;
    if (!Take(key, &text)) return;
    if (!Whole(text, &value)) Refuse(key + " is not a number");
  }
  static bool FloatBits(std::string_view text, float* value) {
    std::uint32_t bits = 0;
    if (text.size() != 8 || !Whole(text, &bits, 16)) return false;
    *value = std::bit_cast<float>(bits);
    return true;
  }
  // Only a finite number, and only within what the rules let the field
  // reach: anything else no game can have left.
  void Float(const std::string& key, float& value, float lo = -kHuge, float hi = kHuge) {
    std::string_view text;
    if (!Take(key, &text)) return;
    float read = 0;
    if (!FloatBits(text, &read)) return Refuse(key + " is not a number");
    if (!std::isfinite(read) || read < lo || read > hi) return Refuse(key + " out of range");
    value = read;
  }
  void Text(const std::string& key, std::string& value, std::size_t most = kMaxText) {
    std::string_view text;
    if (!Take(key, &text)) return;
    if (text.size() > most) return Refuse(key + " too long");
    value = std::string(text);
  }
  void History(std::vector<float>& history, int day, long& indexed, std::uint64_t& indexCheck) {
    // Entry d is the index at the end of day d, and the save is taken before
    // day + 1: exactly day + 1 entries, so a damaged count allocates nothing.
    long count = 0;
    Number("history", count, static_cast<long>(day) + 1, static_cast<long>(day) + 1);
    if (version > kOldFormatVersion) {
      Number("indexed", indexed, 0L, count);
      std::string_view text;
      if (Take("indexCheck", &text) && (text.size() != 16 || !Whole(text, &indexCheck, 16))) {
        Refuse("indexCheck is not a number");
      }
    }
    history.clear();
    if (!failure.empty()) return;
    if (withHistory) history.assign(static_cast<std::size_t>(count), 0.0f);
    float dropped = 0;
    auto entry = [&](long d) -> float& {
      return withHistory ? history[static_cast<std::size_t>(d)] : dropped;
    };
    if (indexed > 0 && !ReadIndexFile(entry, indexed, indexCheck)) return;
    for (long d = indexed; d < count; ++d) Float("index " + std::to_string(d), entry(d));
  }
  // The index file's faults name no line of the save.
  bool FailIndex(const std::string& why) {
    if (failure.empty()) failure = why;
    return false;
  }
  // Reads the first `indexed` lines of the index file a line at a time.
  template <class Entry>
  bool ReadIndexFile(Entry& entry, long indexed, std::uint64_t indexCheck) {
    const std::unique_ptr<RecordLineReader> index = openIndex ? openIndex() : nullptr;
    std::uint64_t hash = kChecksumStart;
    std::string damage;  // the first damaged line's; a short file is told first
    std::string text;
    long d = 0;
    for (; d < indexed && index != nullptr && index->Next(&text); ++d) {
      hash = AddToChecksum(hash, text);
      if (!damage.empty()) continue;
      const std::string key = "index " + std::to_string(d) + " ";
      float value = 0;
      if (text.compare(0, key.size(), key) != 0 ||
          !FloatBits(std::string_view(text).substr(std::min(key.size(), text.size())), &value) ||
          !std::isfinite(value)) {
        damage = "line " + std::to_string(d + 1) + " of the index file is damaged";
        continue;
      }
      entry(d) = value;
    }
    if (d < indexed) return FailIndex("the index file is missing or short");
    if (!damage.empty()) return FailIndex(damage);
    if (hash != indexCheck) return FailIndex("the index file does not match");
    return true;
  }
};

// Every field of the save, in the order of the file. The writer and the
// reader walk the same list, so they cannot disagree about the format. The
// ranges are those the rules let a field reach; the reader refuses the rest.
template <class Io, class Saved>
void VisitFields(Io& io, Saved& saved) {
  auto& s = saved.state;
  io.Seed("seed", saved.seed);
  io.Int("colour", saved.colour, 0, kMaxColour);
  io.Int("day", s.day, 0, kMaxDay);
  io.Int("daysToDividend", s.daysToDividend, 0, kDaysPerPeriod - 1);
  // A save is taken only while the game goes on.
  io.Int("quitRequested", s.quitRequested, 0, 0);
  io.Int("askedLastRound", s.askedLastRound, 0, 1);
  io.Int("numPlayers", s.numPlayers, 1, kMaxPlayers);
  io.Int("surnameCount", s.surnameCount, 0, kSurnameEntries);
  io.Float("version", s.version);
  io.Float("creditYear", s.creditYear);
  io.Text("titleText", s.titleText);
  io.Text("creditText", s.creditText);
  for (int i = 0; i <= kSlots; ++i) {
    auto& slot = s.slots[i];
    io.Int(Key("slot", i, "active"), slot.active, 0, 1);
    io.Text(Key("slot", i, "companyName"), slot.companyName);
    io.Int(Key("slot", i, "sectorIndex"), slot.sectorIndex, 0, kUnitTrustSector);
    io.Float(Key("slot", i, "price"), slot.price);
    io.Float(Key("slot", i, "dividend"), slot.dividend);
    io.Float(Key("slot", i, "dividendTrend"), slot.dividendTrend);
    io.Int(Key("slot", i, "volatility"), slot.volatility, 0, kMaxVolatility);
    io.Int(Key("slot", i, "overvaluedStreak"), slot.overvaluedStreak, 0, kMaxDay);
    io.Int(Key("slot", i, "isUnitTrust"), slot.isUnitTrust, 0, 1);
    io.Float(Key("slot", i, "yieldPercent"), slot.yieldPercent);
    io.Float(Key("slot", i, "indexWeight"), slot.indexWeight);
    io.Float(Key("slot", i, "sharesOutstanding"), slot.sharesOutstanding);
  }
  for (int p = 0; p <= kMaxPlayers; ++p) {
    auto& player = s.players[p];
    io.Text(Key("player", p, "playerName"), player.playerName);
    // A purchase never costs more than the money there is.
    io.Float(Key("player", p, "money"), player.money, 0);
    io.Float(Key("player", p, "periodDividend"), player.periodDividend);
    io.Float(Key("player", p, "finalWorth"), player.finalWorth);
    io.Float(Key("player", p, "totalShares"), player.totalShares);
  }
  for (int i = 0; i <= kSlots; ++i) {
    for (int p = 0; p <= kMaxPlayers; ++p) {
      // A sale never sells more than is held.
      io.Float("holding " + std::to_string(i) + " " + std::to_string(p), s.holdings[i][p], 0);
    }
  }
  for (int i = 0; i <= kUnitTrustSector; ++i) {
    io.Text(Key("sector", i, "sectorName"), s.sectors[i].sectorName);
    io.Int(Key("sector", i, "sectorColour"), s.sectors[i].sectorColour, 0, kMaxColour);
  }
  for (int i = 0; i <= kSurnameEntries; ++i) {
    io.Text("surname " + std::to_string(i), s.surnames[i]);
  }
  for (int i = 0; i <= kStatsSlots; ++i) {
    io.Text(Key("stat", i, "holder"), s.stats.slot[i].holder);
    io.Float(Key("stat", i, "value"), s.stats.slot[i].value);
  }
  for (int i = 0; i <= kCategories; ++i) {
    io.Text("categoryName " + std::to_string(i), s.stats.categoryName[i]);
  }
  for (int i = 0; i <= kHighScoreEntries; ++i) {
    auto& entry = s.highScores.entry[i];
    io.Text(Key("highScore", i, "name"), entry.name);
    io.Float(Key("highScore", i, "perDay"), entry.perDay);
    io.Float(Key("highScore", i, "year"), entry.year);
    io.Float(Key("highScore", i, "shares"), entry.shares);
  }
  io.History(s.indexHistory, s.day, saved.indexed, saved.indexCheck);
  io.Text("random", saved.random, std::string::npos);
}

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
    if (c.active == 1) {
      if (c.sectorIndex == 0) return slot + " is listed without a sector";
      if (c.isUnitTrust != (c.sectorIndex == kUnitTrustSector ? 1 : 0)) {
        return slot + " isUnitTrust and sectorIndex disagree";
      }
      if (c.price < 0 || c.dividend < 0) return slot + " price or dividend below 0";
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
  return kFormatName + std::to_string(version);
}

std::string Shown(std::string_view text) {
  return std::string(text.substr(0, kMaxShownText)) + (text.size() > kMaxShownText ? "..." : "");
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
  writer.lines.push_back(kClosingLine);
  *lines = std::move(writer.lines);
  return true;
}

Status ReadSavedLines(RecordLineReader& file, const IndexOpener& openIndex, bool withHistory,
                      SavedGame* saved) {
  SaveLines lines(file);
  std::string first;
  if (!lines.First(&first)) return Status::Error("the file is empty");
  const std::string_view name = kFormatName;
  if (std::string_view(first).substr(0, name.size()) != name) {
    return Status::Error("not a saved game");
  }
  int version = 0;
  if (first == FormatLine(kFormatVersion)) {
    version = kFormatVersion;
  } else if (first == FormatLine(kOldFormatVersion)) {
    version = kOldFormatVersion;
  } else {
    return Status::Error("format version " + Shown(std::string_view(first).substr(name.size())) +
                         ", not " + std::to_string(kFormatVersion));
  }

  // The fields are read as they come, but a fault among them is told only
  // once the whole file is known to be as it was written.
  SaveReader reader{lines, 1, version, withHistory, openIndex, {}, {}};
  SavedGame read;
  read.state = CreateGameState();
  VisitFields(reader, read);
  if (reader.failure.empty() && lines.AtField()) reader.Fail("one line too many");
  lines.Finish();
  if (file.Cut()) return Status::Error("the file is bigger than any saved game");
  const std::size_t n = lines.count();
  if (n < 4 || lines.FromEnd(1) != kClosingLine) return Status::Error("the file is cut short");
  if (lines.FromEnd(3) != "lines " + std::to_string(n)) {
    return Status::Error("the line count is wrong");
  }
  if (lines.FromEnd(2) != "check " + HexText(lines.Checksum(), 16)) {
    return Status::Error("the checksum does not match");
  }
  if (reader.failure.empty() && read.random.empty()) reader.Fail("no generator state");
  if (!reader.failure.empty()) return Status::Error(reader.failure);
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
