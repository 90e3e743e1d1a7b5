#include "flow/saved_game.h"

#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/cp437.h"
#include "console/screen.h"
#include "console/screen_routines.h"
#include "console/record_file.h"
#include "core/game.h"

// The save is a record file: one field a line, "key value", in a fixed order.
// Numbers of the game are written as the 32-bit pattern of the float, so they
// read back bit for bit; a text is the whole rest of its line, raw, so a name
// with commas, blanks or any code page 437 character survives (no text of the
// game holds a line feed). The last three lines are the line count, a
// checksum over everything before it and a closing line, so a save that was
// cut short or changed in any one byte is refused rather than loaded wrong.

namespace {

constexpr const char* kFormatName = "Tickerhouse saved game, format ";
constexpr int kFormatVersion = 1;
constexpr const char* kClosingLine = "end of saved game";
constexpr const char* kBadSuffix = ".bad";
// Far beyond any game anyone plays; keeps day + 1 and the history size sane.
constexpr int kMaxDay = 10'000'000;
constexpr int kMaxColour = 31;
constexpr int kMaxVolatility = 6;
// A reason taken from the file is cut to this before it is shown.
constexpr std::size_t kMaxShownText = 12;

// What a save holds beyond the state: where the generator and the screen stand.
struct SavedGame {
  GameState state;
  std::uint32_t seed = 0;
  int colour = 7;
  std::string random;
};

// FNV-1a, 64 bits: a change of any one byte always changes it.
std::uint64_t Checksum(const std::vector<std::string>& lines, std::size_t count) {
  std::uint64_t hash = 14695981039346656037ull;
  auto add = [&hash](unsigned char byte) {
    hash ^= byte;
    hash *= 1099511628211ull;
  };
  for (std::size_t i = 0; i < count; ++i) {
    for (char ch : lines[i]) add(static_cast<unsigned char>(ch));
    add('\n');
  }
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
    lines.push_back(key + " " + std::string(value));
  }
  void Int(const std::string& key, int value, int, int) { Put(key, std::to_string(value)); }
  void Seed(const std::string& key, std::uint32_t value) { Put(key, std::to_string(value)); }
  void Float(const std::string& key, float value) {
    Put(key, HexText(std::bit_cast<std::uint32_t>(value), 8));
  }
  void Text(const std::string& key, const std::string& value) { Put(key, value); }
  void History(const std::vector<float>& history, int) {
    Int("history", static_cast<int>(history.size()), 0, 0);
    for (std::size_t d = 0; d < history.size(); ++d) {
      Float("index " + std::to_string(d), history[d]);
    }
  }
};

struct SaveReader {
  const std::vector<std::string>& lines;
  std::size_t next;
  std::size_t end;      // the first line past the fields
  std::string failure;  // empty while every line so far was sound

  bool Fail(const std::string& why) {
    if (failure.empty()) failure = "line " + std::to_string(next + 1) + ": " + why;
    return false;
  }
  // The value of the next line, which must be `key`.
  bool Take(const std::string& key, std::string_view* value) {
    if (!failure.empty()) return false;
    if (next >= end) return Fail("no " + key);
    const std::string& line = lines[next];
    if (line.size() <= key.size() || line.compare(0, key.size(), key) != 0 ||
        line[key.size()] != ' ') {
      return Fail("not " + key);
    }
    *value = std::string_view(line).substr(key.size() + 1);
    ++next;
    return true;
  }
  template <class T>
  bool Whole(std::string_view text, T* value, int base = 10) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(first, last, *value, base);
    return !text.empty() && ec == std::errc() && ptr == last;
  }
  void Int(const std::string& key, int& value, int lo, int hi) {
    std::string_view text;
    if (!Take(key, &text)) return;
    int read = 0;
    if (!Whole(text, &read)) {
      --next;
      Fail(key + " is not a number");
      return;
    }
    if (read < lo || read > hi) {
      --next;
      Fail(key + " out of range");
      return;
    }
    value = read;
  }
  void Seed(const std::string& key, std::uint32_t& value) {
    std::string_view text;
    if (!Take(key, &text)) return;
    if (!Whole(text, &value)) {
      --next;
      Fail(key + " is not a number");
    }
  }
  void Float(const std::string& key, float& value) {
    std::string_view text;
    if (!Take(key, &text)) return;
    std::uint32_t bits = 0;
    if (text.size() != 8 || !Whole(text, &bits, 16)) {
      --next;
      Fail(key + " is not a number");
      return;
    }
    value = std::bit_cast<float>(bits);
  }
  void Text(const std::string& key, std::string& value) {
    std::string_view text;
    if (Take(key, &text)) value = std::string(text);
  }
  void History(std::vector<float>& history, int day) {
    int count = 0;
    // At least the entries of day 0 to the day that stands; at most what the
    // rest of the file can hold, so a damaged count allocates nothing.
    const std::size_t left = end > next ? end - next - 1 : 0;
    const int most =
        left < static_cast<std::size_t>(kMaxDay) + 1 ? static_cast<int>(left) : kMaxDay + 1;
    Int("history", count, day + 1, most);
    if (!failure.empty()) return;
    history.assign(static_cast<std::size_t>(count), 0.0f);
    for (int d = 0; d < count; ++d) Float("index " + std::to_string(d), history[d]);
  }
};

// Every field of the save, in the order of the file. The writer and the
// reader walk the same list, so they cannot disagree about the format.
template <class Io, class Saved>
void VisitFields(Io& io, Saved& saved) {
  auto& s = saved.state;
  io.Seed("seed", saved.seed);
  io.Int("colour", saved.colour, 0, kMaxColour);
  io.Int("day", s.day, 0, kMaxDay);
  io.Int("daysToDividend", s.daysToDividend, 0, kDaysPerPeriod - 1);
  io.Int("quitRequested", s.quitRequested, 0, 1);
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
    io.Float(Key("player", p, "money"), player.money);
    io.Float(Key("player", p, "periodDividend"), player.periodDividend);
    io.Float(Key("player", p, "finalWorth"), player.finalWorth);
    io.Float(Key("player", p, "totalShares"), player.totalShares);
  }
  for (int i = 0; i <= kSlots; ++i) {
    for (int p = 0; p <= kMaxPlayers; ++p) {
      io.Float("holding " + std::to_string(i) + " " + std::to_string(p), s.holdings[i][p]);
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
  io.History(s.indexHistory, s.day);
  io.Text("random", saved.random);
}

std::string FormatLine() {
  return kFormatName + std::to_string(kFormatVersion);
}

// The save's lines in code page 437; false when the generator cannot be saved
// (then no save can bring the game back).
bool SavedGameLines(const Game& g, std::vector<std::string>* lines) {
  SavedGame saved;
  saved.state = g.state;
  saved.seed = g.seed;
  saved.colour = g.console.screen.colour;
  saved.random = g.console.random != nullptr ? g.console.random->StateText() : "";
  if (saved.random.empty() || saved.random.find('\n') != std::string::npos) return false;

  SaveWriter writer;
  writer.lines.push_back(FormatLine());
  VisitFields(writer, static_cast<const SavedGame&>(saved));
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

// Reads the lines of a save; false with the reason when they are not a whole
// save of this format version.
bool ReadSavedLines(const std::vector<std::string>& lines, SavedGame* saved, std::string* reason) {
  if (lines.empty()) {
    *reason = "the file is empty";
    return false;
  }
  const std::string_view first = lines[0];
  const std::string_view name = kFormatName;
  if (first.substr(0, name.size()) != name) {
    *reason = "not a saved game";
    return false;
  }
  if (first != FormatLine()) {
    *reason = "format version " + Shown(first.substr(name.size())) + ", not " +
              std::to_string(kFormatVersion);
    return false;
  }
  const std::size_t n = lines.size();
  if (n < 4 || lines[n - 1] != kClosingLine) {
    *reason = "the file is cut short";
    return false;
  }
  if (lines[n - 3] != "lines " + std::to_string(n)) {
    *reason = "the line count is wrong";
    return false;
  }
  if (lines[n - 2] != "check " + HexText(Checksum(lines, n - 2), 16)) {
    *reason = "the checksum does not match";
    return false;
  }

  SaveReader reader{lines, 1, n - 3, {}};
  SavedGame read;
  read.state = CreateGameState();
  VisitFields(reader, read);
  if (reader.failure.empty() && reader.next != reader.end) reader.Fail("one line too many");
  if (reader.failure.empty() && read.random.empty()) reader.Fail("no generator state");
  if (!reader.failure.empty()) {
    *reason = reader.failure;
    return false;
  }
  *saved = std::move(read);
  return true;
}

// Whether the game's generator takes the saved state; it is left as it was.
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

FileOps& Ops(Game& g, FileOps& real) {
  return g.fileOps != nullptr ? *g.fileOps : real;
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

// A save that cannot be read is never thrown away: it is set aside for
// whoever wants to look at it, and a new game starts.
void KeepBadSave(Game& g, const std::string& path, const std::string& reason) {
  FileOps real;
  const std::string bad = path + kBadSuffix;
  Console& con = g.console;
  ClearScreen(con);
  SetColour(con, kLightRed);
  if (Ops(g, real).Rename(path.c_str(), bad.c_str()) == 0) {
    PrintWords(con, "The saved game could not be read (" + reason + "); it was kept as " +
                        kSavedGameFile + kBadSuffix + ".");
  } else {
    const std::string error = std::strerror(errno);
    PrintWords(con, "The saved game could not be read (" + reason + ") nor renamed (" +
                        Utf8ToCp437(error) + ").");
  }
  EndLine(con);
  // Start-up clears the screen at once: the message must wait to be read.
  PressReturn(con);
}

}  // namespace

std::string SavedGameText(const Game& g) {
  std::vector<std::string> lines;
  if (!SavedGameLines(g, &lines)) return "";
  std::string text;
  for (const std::string& line : lines) text += Cp437ToUtf8(line) + "\r\n";
  return text;
}

bool ParseSavedGame(std::string_view text, Game& g, std::string* reason) {
  SavedGame saved;
  std::string why;
  bool ok = ReadSavedLines(SplitRecordLines(text), &saved, &why);
  if (ok && !GeneratorTakes(g.console.random, saved.random)) {
    why = "the generator state is refused";
    ok = false;
  }
  if (!ok) {
    if (reason != nullptr) *reason = why;
    return false;
  }
  LoadSavedGame(g, saved);
  return true;
}

void AutosaveGame(Game& g) {
  std::vector<std::string> lines;
  if (!SavedGameLines(g, &lines)) return;
  // A save that fails leaves the one before it whole; the game goes on.
  WriteRecordFile(g.fileOps, g.dataDir, kSavedGameFile, lines);
}

void RemoveSavedGame(Game& g) {
  FileOps real;
  Ops(g, real).Unlink(FolderFile(g.dataDir, kSavedGameFile).c_str());
}

bool OfferSavedGame(Game& g, ResumeChoice choice) {
  const std::string path = FolderFile(g.dataDir, kSavedGameFile);
  std::error_code error;
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) return false;

  SavedGame saved;
  std::string reason;
  bool ok = false;
  if (!std::filesystem::is_regular_file(std::filesystem::status(path, error))) {
    reason = "not a plain file";
  } else if (!std::ifstream(path, std::ios::binary)) {
    reason = "the file cannot be opened";
  } else {
    ok = ReadSavedLines(ReadRecordLines(g.fileOps, g.dataDir, kSavedGameFile, kAllLines), &saved,
                        &reason);
  }
  if (ok && !GeneratorTakes(g.console.random, saved.random)) {
    reason = "the generator state is refused";
    ok = false;
  }
  if (!ok) {
    KeepBadSave(g, path, reason);
    return false;
  }

  if (choice == ResumeChoice::kNew) return false;
  if (choice == ResumeChoice::kAsk) {
    Console& con = g.console;
    ClearScreen(con);
    SetColour(con, kLightGrey);
    PrintText(con,
              "A game saved on day " + std::to_string(saved.state.day + 1) + " can be continued.");
    EndLine(con);
    if (AskYesNo(con) != "Y") return false;
  }
  LoadSavedGame(g, saved);
  return true;
}
