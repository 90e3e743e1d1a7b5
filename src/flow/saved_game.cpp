#include "flow/saved_game.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "console/answer_rules.h"
#include "console/console.h"
#include "console/cp437.h"
#include "console/input.h"
#include "console/limits.h"
#include "console/palette.h"
#include "console/record_file.h"
#include "console/screen.h"
#include "console/screen_routines.h"
#include "console/status.h"
#include "core/game.h"

// The save is a record file: one field a line, "key value", in a fixed order.
// Numbers of the game are written as the 32-bit pattern of the float, so they
// read back bit for bit; a text is the whole rest of its line, raw, so a name
// with commas, blanks or any code page 437 character survives (no text of the
// game holds a line feed). The last three lines are the line count, a
// checksum over everything before it and a closing line, so a save that was
// cut short or changed in any one byte is refused rather than loaded wrong.
//
// The index history grows by one entry a day. All but its newest entries
// stand in the index file beside the save ("TICKR4.SAV.idx"), one line an
// entry, which a day only appends to; the save names how many of its lines
// count and carries their checksum, so lines appended after it was written
// are ignored and a changed one refuses the save.
//
// Each running game holds its save with a lock ("TICKR4.SAV.lock") for its
// whole life; a game that starts while others run takes the first name no
// one holds ("TICKR4-2.SAV", ...), and only saves no one holds are offered.

namespace {

constexpr const char* kFormatName = "Tickerhouse saved game, format ";
// Format 1 held the whole index history in the save itself; both are read.
constexpr int kFormatVersion = 2;
constexpr int kOldFormatVersion = 1;
constexpr const char* kClosingLine = "end of saved game";
constexpr const char* kBadSuffix = ".bad";
constexpr const char* kIndexSuffix = ".idx";
constexpr const char* kLockSuffix = ".lock";
// The most days a save may claim: far beyond any game anyone plays, and few
// enough that the index history it brings (4 bytes a day, held whole while
// the game goes on) keeps the whole program well under 32 MB.
constexpr int kMaxDay = 1'000'000;
constexpr int kMaxColour = kWhite + kBlink;
constexpr int kMaxVolatility = 6;
// No text of the game is longer than a typed line.
constexpr std::size_t kMaxText = kMaxLineLength;
// No save the game writes comes near this: its fields take well under a
// megabyte, and an index entry's line at most 26 bytes. A bigger file is
// damaged, and is not read on to its end.
constexpr std::size_t kMaxSaveBytes = (std::size_t{1} << 20) + std::size_t{26} * (kMaxDay + 1);
static_assert(kMaxSaveBytes < kMaxReadBytes);
// A reason taken from the file is cut to this before it is shown.
constexpr std::size_t kMaxShownText = 12;
// Index entries the save holds itself before they move to the index file: a
// game shorter than this never makes one.
constexpr long kInlineIndexEntries = 256;
// Games that can run at once in one folder, each with a save of its own.
constexpr int kMaxSaves = 99;
// Saves listed at start: as many as the screen shows.
constexpr int kMaxListed = 18;
// The kept copies of damaged saves of one name.
constexpr int kMaxBadCopies = 99;
// FNV-1a, 64 bits: a change of any one byte always changes it.
constexpr std::uint64_t kChecksumStart = 14695981039346656037ull;
constexpr float kHuge = std::numeric_limits<float>::max();

// What a save holds beyond the state: where the generator and the screen
// stand, and how much of the index history the index file holds.
struct SavedGame {
  GameState state;
  std::uint32_t seed = 0;
  int colour = kLightGrey;
  std::string random;
  long indexed = 0;
  std::uint64_t indexCheck = kChecksumStart;
};

// The same, for writing: the state is the game's own, never copied.
struct SavedView {
  const GameState& state;
  std::uint32_t seed;
  int colour;
  std::string random;
  long indexed;
  std::uint64_t indexCheck;
};

std::uint64_t AddToChecksum(std::uint64_t hash, std::string_view line) {
  for (char ch : line) {
    hash ^= static_cast<unsigned char>(ch);
    hash *= 1099511628211ull;
  }
  hash ^= static_cast<unsigned char>('\n');
  hash *= 1099511628211ull;
  return hash;
}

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

std::string IndexLine(std::size_t d, float value) {
  return "index " + std::to_string(d) + " " + HexText(std::bit_cast<std::uint32_t>(value), 8);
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

// Opens a save's index file, when the save names some of its lines.
using IndexOpener = std::function<std::unique_ptr<RecordLineReader>()>;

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

// The save's lines in code page 437, with index entries [indexed, day] in the
// save itself; false when the generator cannot be saved (then no save can
// bring the game back).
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

std::string Shown(std::string_view text) {
  return std::string(text.substr(0, kMaxShownText)) + (text.size() > kMaxShownText ? "..." : "");
}

// Reads a save a line at a time (and, through `openIndex`, its index file);
// an error with the reason when it is not a whole save of a format version
// this program reads, or holds what no game can reach. Without
// `withHistory` the index history is checked but not kept.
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

// Whether the game's generator takes the saved state; it is left as it was.
bool GeneratorTakes(RandomSource* random, const std::string& state) {
  if (random == nullptr) return false;
  const std::string before = random->StateText();
  if (!random->SetStateText(state)) return false;
  random->SetStateText(before);
  return true;
}

FileOps& Ops(Game& g, FileOps& real) {
  return g.fileOps != nullptr ? *g.fileOps : real;
}

bool Exists(Game& g, const std::string& path) {
  FileOps real;
  struct stat info {};
  return Ops(g, real).Lstat(path.c_str(), &info) == 0;
}

// The name of the n-th save (from 1) a folder can hold at once.
std::string SaveName(int n) {
  if (n == 1) return kSavedGameFile;
  return "TICKR4-" + std::to_string(n) + ".SAV";
}

// Which save name `name` is (1 to kMaxSaves), or 0 for any other file.
int SaveNumber(const std::string& name) {
  for (int n = 1; n <= kMaxSaves; ++n) {
    if (name == SaveName(n)) return n;
  }
  return 0;
}

// A message that may be longer than a row, broken between words.
void PrintWords(Console& con, const std::string& text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t stop = text.find(' ', start);
    stop = stop == std::string::npos ? text.size() : stop + 1;
    PrintText(con, std::string_view(text).substr(start, stop - start));
    start = stop;
  }
}

// Removes a save and its index file (a missing one is no matter).
void RemoveSaveFiles(Game& g, const std::string& name) {
  FileOps real;
  Ops(g, real).Unlink(FolderFile(g.dataDir, name).c_str());
  Ops(g, real).Unlink(FolderFile(g.dataDir, name + kIndexSuffix).c_str());
}

// A save that cannot be read is never thrown away: it is set aside for
// whoever wants to look at it, under a name no earlier damaged save has, and
// a new game starts.
void KeepBadSave(Game& g, const std::string& name, const std::string& reason) {
  FileOps real;
  const std::string path = FolderFile(g.dataDir, name);
  std::string bad = name + kBadSuffix;
  for (int copy = 2; copy <= kMaxBadCopies && Exists(g, FolderFile(g.dataDir, bad)); ++copy) {
    bad = name + kBadSuffix + std::to_string(copy);
  }
  Console& con = g.console;
  ClearScreen(con);
  SetColour(con, kLightRed);
  const bool taken = Exists(g, FolderFile(g.dataDir, bad));
  const bool renamed =
      !taken && Ops(g, real).Rename(path.c_str(), FolderFile(g.dataDir, bad).c_str()) == 0;
  const int renameError = taken ? EEXIST : errno;
  if (renamed) {
    // Its index file goes along, if it has one.
    const std::string index = FolderFile(g.dataDir, name + kIndexSuffix);
    if (Exists(g, index))
      Ops(g, real).Rename(index.c_str(), FolderFile(g.dataDir, bad + kIndexSuffix).c_str());
    PrintWords(con,
               "The saved game could not be read (" + reason + "); it was kept as " + bad + ".");
  } else {
    const std::string error = std::strerror(renameError);
    PrintWords(con, "The saved game could not be read (" + reason + ") nor renamed (" +
                        Utf8ToCp437(error) + ").");
  }
  EndLine(con);
  // Start-up clears the screen at once: the message must wait to be read.
  PressReturn(con);
}

// Reads the save `name` of the data folder (the index history only
// `withHistory`); an error with the reason when it cannot be continued.
Status ReadSave(Game& g, const std::string& name, bool withHistory, SavedGame* saved) {
  FileOps real;
  struct stat info {};
  if (Ops(g, real).Stat(FolderFile(g.dataDir, name).c_str(), &info) != 0 ||
      !S_ISREG(info.st_mode)) {
    return Status::Error("not a plain file");
  }
  RecordLineReader file(g.fileOps, g.dataDir, name, kMaxSaveBytes);
  if (!file.status().ok()) return Status::Error("the file cannot be opened");
  const IndexOpener index = [&g, &name] {
    return std::make_unique<RecordLineReader>(g.fileOps, g.dataDir, name + kIndexSuffix);
  };
  if (Status read = ReadSavedLines(file, index, withHistory, saved); !read.ok()) return read;
  if (!GeneratorTakes(g.console.random, saved->random)) {
    return Status::Error("the generator state is refused");
  }
  return Status::OK();
}

void LoadSavedGame(Game& g, SavedGame& saved) {
  g.console.random->SetStateText(saved.random);
  g.state = std::move(saved.state);
  g.seed = saved.seed;
  g.console.screen.colour = saved.colour;
}

// A save that can be offered: held by this game while it is.
struct Offer {
  std::string name;
  HeldLock lock;
  SavedGame saved;
  std::int64_t modified = 0;  // nanoseconds
};

// The save becomes the game's own: it writes there and holds it.
void TakeName(Game& g, const std::string& name, HeldLock lock, bool written) {
  g.save = OwnSave{};
  g.save.name = name;
  g.save.lock = std::move(lock);
  g.save.written = written;
  g.save.indexEntries = written ? -1 : 0;
  g.onRecordsWritten = &RemoveSavedGame;
}

// Claims the first save name that no game holds and no save stands under.
void ClaimFreeName(Game& g) {
  for (int n = 1; n <= kMaxSaves; ++n) {
    const std::string name = SaveName(n);
    HeldLock lock;
    const LockResult got = lock.TryHold(FolderFile(g.dataDir, name + kLockSuffix));
    if (got == LockResult::kBusy) continue;
    if (got == LockResult::kNoLock) {
      // No lock can be made here (nor, most likely, a save): play on under
      // the first name, unguarded, as a folder without locks allows.
      TakeName(g, kSavedGameFile, HeldLock{}, false);
      return;
    }
    if (Exists(g, FolderFile(g.dataDir, name))) continue;
    // An index file without its save is a leftover.
    FileOps real;
    Ops(g, real).Unlink(FolderFile(g.dataDir, name + kIndexSuffix).c_str());
    TakeName(g, name, std::move(lock), false);
    return;
  }
  g.save = OwnSave{};
}

// Every save in the folder that no running game holds, newest first, each
// now held here; damaged ones are set aside on the way.
std::vector<Offer> UnheldSaves(Game& g) {
  std::vector<int> numbers;
  FileOps real;
  for (const std::string& name : Ops(g, real).List(g.dataDir.empty() ? "." : g.dataDir.c_str())) {
    const int n = SaveNumber(name);
    if (n > 0) numbers.push_back(n);
  }
  std::sort(numbers.begin(), numbers.end());

  std::vector<Offer> offers;
  for (int n : numbers) {
    Offer offer;
    offer.name = SaveName(n);
    const std::string path = FolderFile(g.dataDir, offer.name);
    if (offer.lock.TryHold(FolderFile(g.dataDir, offer.name + kLockSuffix)) == LockResult::kBusy)
      continue;
    // Its game may have ended, and removed it, since the folder was listed.
    if (!Exists(g, path)) continue;
    // Its day and names are enough to offer it; the whole is read once it
    // is chosen.
    if (const Status read = ReadSave(g, offer.name, false, &offer.saved); !read.ok()) {
      KeepBadSave(g, offer.name, read.reason());
      continue;
    }
    struct stat info {};
    if (Ops(g, real).Stat(path.c_str(), &info) == 0) {
      offer.modified = std::int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec;
    }
    offers.push_back(std::move(offer));
  }
  std::stable_sort(offers.begin(), offers.end(),
                   [](const Offer& a, const Offer& b) { return a.modified > b.modified; });
  return offers;
}

// One row of the list: the day it goes on with and the players.
std::string OfferRow(const Offer& offer) {
  const GameState& s = offer.saved.state;
  std::string row = "Day " + std::to_string(s.day + 1) + ":";
  for (int p = 1; p <= s.numPlayers; ++p) row += (p > 1 ? ", " : " ") + s.players[p].playerName;
  return row;
}

// Asks which of several saves to continue; -1 for a new game.
int AskWhichSave(Game& g, const std::vector<Offer>& offers) {
  Console& con = g.console;
  const int shown = std::min<int>(static_cast<int>(offers.size()), kMaxListed);
  ClearScreen(con);
  SetColour(con, kLightGrey);
  PrintText(con, "Saved games that can be continued:");
  EndLine(con);
  EndLine(con);
  for (int i = 0; i < shown; ++i) {
    std::string number = std::to_string(i + 1);
    std::string row = std::string(3 - number.size(), ' ') + number + " . " + OfferRow(offers[i]);
    // One row each: the longest names are cut.
    if (row.size() > kScreenCols - 1) row = row.substr(0, kScreenCols - 4) + "...";
    PrintText(con, row);
    EndLine(con);
  }
  const std::string prompt =
      "Continue which game (1-" + std::to_string(shown) + ") or 0 for a new game: ";
  for (;;) {
    EndLine(con);
    // An empty answer is asked again: only a 0 typed starts a new game.
    const std::string line = ReadAnswerLine(con, prompt, false);
    const float answer = NumberAnswer(line);
    if (line.find_first_not_of(' ') != std::string::npos && answer >= 0 && answer < shown + 1) {
      return static_cast<int>(std::floor(answer)) - 1;
    }
  }
}

}  // namespace

std::string SavedGameText(const Game& g) {
  std::vector<std::string> lines;
  if (!SavedGameLines(g, 0, kChecksumStart, &lines)) return "";
  return RecordFileText(lines);
}

Status ParseSavedGame(std::string_view text, Game& g, std::string_view indexText) {
  SavedGame saved;
  RecordLineReader file(text, kMaxSaveBytes);
  const IndexOpener index = [indexText] { return std::make_unique<RecordLineReader>(indexText); };
  Status read = ReadSavedLines(file, index, true, &saved);
  if (read.ok() && !GeneratorTakes(g.console.random, saved.random)) {
    read = Status::Error("the generator state is refused");
  }
  if (read.ok()) LoadSavedGame(g, saved);
  return read;
}

namespace {

// Brings the index file to the first `count` entries of the history: appends
// what this game added since it last wrote there, or writes it whole when
// what it holds is not known.
Status WriteIndexFile(Game& g, long count) {
  OwnSave& own = g.save;
  const std::vector<float>& history = g.state.indexHistory;
  const std::string path = FolderFile(g.dataDir, own.name + kIndexSuffix);
  FileOps real;
  FileOps& fs = Ops(g, real);
  if (own.indexEntries > 0 && own.indexEntries <= count) {
    std::string data;
    std::uint64_t hash = own.indexHash;
    for (long d = own.indexEntries; d < count; ++d) {
      const std::string line = IndexLine(static_cast<std::size_t>(d), history[d]);
      hash = AddToChecksum(hash, line);
      data += line + "\r\n";
    }
    // Whatever happens from here, what the file holds is known no longer.
    own.indexEntries = -1;
    const int fd = fs.Open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC, 0);
    if (fd < 0) return Status::Error(std::strerror(errno));
    int failure = 0;
    std::size_t written = 0;
    while (failure == 0 && written < data.size()) {
      const long n = fs.Write(fd, data.data() + written, data.size() - written);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) failure = errno;
      if (n == 0) failure = ENOSPC;
      if (n > 0) written += static_cast<std::size_t>(n);
    }
    if (failure == 0 && fs.Fsync(fd) != 0) failure = errno;
    if (fs.Close(fd) != 0 && failure == 0) failure = errno;
    if (failure != 0) return Status::Error(std::strerror(failure));
    own.indexEntries = count;
    own.indexHash = hash;
    return Status::OK();
  }
  // Line by line as it is written: a long history costs no more memory.
  std::uint64_t hash = kChecksumStart;
  own.indexEntries = -1;
  Status written =
      WriteRecordFile(g.fileOps, g.dataDir, own.name + kIndexSuffix,
                      static_cast<std::size_t>(count), [&history, &hash](std::size_t d) {
                        std::string line = IndexLine(d, history[d]);
                        hash = AddToChecksum(hash, line);
                        return line;
                      });
  if (!written.ok()) return written;
  own.indexEntries = count;
  own.indexHash = hash;
  return Status::OK();
}

// The player learns of a failed save at once, over the screen: the game goes
// on, but what happens from now on would be lost with the window.
void SaveFailed(Game& g, const std::string& reason) {
  OwnSave& own = g.save;
  // The file under this name is still another game's (the one the players
  // declined): it must never come back as if it were this one.
  if (!own.written) RemoveSaveFiles(g, own.name);
  if (own.failing) return;
  own.failing = true;
  ShowNotice(g.console,
             "Could not save " + own.name + ": " + reason + "; the game goes on unsaved");
}

}  // namespace

void AutosaveGame(Game& g) {
  // A game whose generator cannot be saved has nothing to claim a name for.
  if (g.console.random == nullptr) return;
  if (g.save.name.empty() && !g.save.failing && !g.console.random->StateText().empty()) {
    ClaimFreeName(g);
    if (g.save.name.empty()) {
      // Told once; the names stay taken for the rest of the game.
      g.save.failing = true;
      ShowNotice(g.console,
                 "Could not save the game: every save name of this folder is held by a running "
                 "game; the game goes on unsaved");
    }
  }
  OwnSave& own = g.save;
  if (own.name.empty()) return;
  const long count = static_cast<long>(g.state.indexHistory.size());
  // A resumed game's index file may hold more lines than its save named.
  if (own.indexEntries < 0 && count <= kInlineIndexEntries) own.indexEntries = 0;
  if (own.indexEntries < 0 || count - own.indexEntries > kInlineIndexEntries) {
    const Status index = WriteIndexFile(g, count);
    if (!index.ok()) return SaveFailed(g, index.reason());
  }
  std::vector<std::string> lines;
  if (!SavedGameLines(g, own.indexEntries, own.indexEntries > 0 ? own.indexHash : kChecksumStart,
                      &lines)) {
    return;
  }
  // A save that fails leaves the one before it whole; the game goes on.
  const Status saved = WriteRecordFile(g.fileOps, g.dataDir, own.name, lines);
  if (!saved.ok()) return SaveFailed(g, saved.reason());
  own.written = true;
  own.failing = false;
}

void RemoveSavedGame(Game& g) {
  if (g.save.name.empty()) return;
  RemoveSaveFiles(g, g.save.name);
  g.save.written = false;
}

void ReleaseSavedGame(Game& g) {
  g.save.lock.Release();
}

bool OfferSavedGame(Game& g, ResumeChoice choice) {
  std::vector<Offer> offers = UnheldSaves(g);
  int chosen = -1;
  if (offers.empty() || choice == ResumeChoice::kNew) {
    chosen = -1;
  } else if (choice == ResumeChoice::kResume) {
    chosen = 0;
  } else if (offers.size() == 1) {
    Console& con = g.console;
    ClearScreen(con);
    SetColour(con, kLightGrey);
    PrintText(con, "A game saved on day " + std::to_string(offers[0].saved.state.day + 1) +
                       " can be continued.");
    EndLine(con);
    chosen = AskYesNo(con) == "Y" ? 0 : -1;
  } else {
    chosen = AskWhichSave(g, offers);
  }

  if (chosen >= 0) {
    Offer& offer = offers[static_cast<std::size_t>(chosen)];
    SavedGame whole;
    if (const Status read = ReadSave(g, offer.name, true, &whole); !read.ok()) {
      // Changed since it was read for the offer (held, but not against a
      // hand that edits it): kept aside like any damaged save.
      KeepBadSave(g, offer.name, read.reason());
      offers.clear();
      ClaimFreeName(g);
      return false;
    }
    TakeName(g, offer.name, std::move(offer.lock), true);
    LoadSavedGame(g, whole);
    return true;
  }
  // A single save that the players declined is replaced by the new game's
  // first day, as ever; from a list, a new game leaves every save standing.
  if (offers.size() == 1) {
    TakeName(g, offers[0].name, std::move(offers[0].lock), false);
  } else {
    offers.clear();
    ClaimFreeName(g);
  }
  return false;
}
