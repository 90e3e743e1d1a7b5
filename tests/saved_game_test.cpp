#include "flow/saved_game.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "console/devices.h"
#include "console/input.h"
#include "console/screen.h"
#include "core/game.h"
#include "flow/day_loop.h"
#include "flow/start_up.h"
#include "store/record_file.h"
#include "support/temp_folder.h"
#include "support/test_game.h"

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

// Every field of the state set to something awkward, a 600-day history.
void FillAwkward(GameState& s) {
  s.day = 599;
  s.daysToDividend = 0;
  s.quitRequested = 0;
  s.askedLastRound = 1;
  s.numPlayers = 6;
  s.surnameCount = 333;
  s.version = 0.1f;
  s.creditYear = -0.0f;
  s.titleText = "Title, with \x9C";
  s.creditText = "TH-412-WORKS";
  int k = 0;
  for (int i = 0; i <= kSlots; ++i) {
    CompanySlot& c = s.slots[i];
    c.active = i == 0 || i % 2 == 1;
    c.companyName = OddName(k++) + " Oil Company";
    c.sectorIndex = i == 7 ? kUnitTrustSector : i % 10;
    c.price = std::fabs(Odd(k++));
    c.dividend = std::fabs(Odd(k++));
    c.dividendTrend = -Odd(k++);
    c.volatility = i % 7;
    c.overvaluedStreak = i * 3;
    c.isUnitTrust = i == 7 || i == 4;
    c.yieldPercent = Odd(k++);
    c.indexWeight = Odd(k++);
    c.sharesOutstanding = Odd(k++);
  }
  for (int p = 0; p <= kMaxPlayers; ++p) {
    Player& pl = s.players[p];
    pl.playerName = OddName(k++);
    pl.money = 16777216.0f + 4 * p;
    pl.periodDividend = Odd(k++);
    pl.finalWorth = Odd(k++);
    pl.totalShares = Odd(k++);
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
  for (int d = 0; d < 600; ++d) s.indexHistory.push_back(d % 5 == 0 ? Odd(d) : 5000.0f + d * 0.1f);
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

// A game that has run a while: awkward state, generator moved on, odd colour.
void MakeAwkwardGame(TestGame& t, TempFolder& folder) {
  t.game.dataDir = folder.path;
  t.game.seed = 4000000123u;
  FillAwkward(t.state());
  for (int i = 0; i < 1000; ++i) RandomUnit(t.con());
  SetColour(t.con(), 26);
}

// A small game, as a first day would save it.
void MakeSmallGame(TestGame& t, TempFolder& folder) {
  t.game.dataDir = folder.path;
  t.game.seed = 7;
  t.state().numPlayers = 2;
  t.state().players[1] = {"Ann", 10000, 0, 0, 0};
  t.state().players[2] = {"Bob, Jr", 10000, 0, 0, 0};
  t.state().slots[1] = {1, "Abel Oil Company", 3, 120, 2.4f, 0.1f, 4, 0, 0, 0, 0, 0};
  t.state().holdings[1][1] = 2.5f;
  t.state().daysToDividend = 3;
}

std::vector<float> NextDraws(TestGame& t, int n) {
  std::vector<float> draws;
  for (int i = 0; i < n; ++i) draws.push_back(RandomUnit(t.con()));
  return draws;
}

// The checksum a save carries over the lines before it (FNV-1a, 64 bits).
std::string ChecksumLine(const std::vector<std::string>& lines, std::size_t count) {
  std::uint64_t hash = 14695981039346656037ull;
  for (std::size_t i = 0; i < count; ++i) {
    for (char ch : lines[i] + "\n") {
      hash ^= static_cast<unsigned char>(ch);
      hash *= 1099511628211ull;
    }
  }
  char text[32];
  std::snprintf(text, sizeof text, "check %016llx", static_cast<unsigned long long>(hash));
  return text;
}

std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t stop = text.find("\r\n", start);
    lines.push_back(text.substr(start, stop - start));
    start = stop + 2;
  }
  return lines;
}

// A save edited as someone with the format at hand would: the line count
// and the checksum made right again, so only the fields can refuse it.
std::string Reseal(std::vector<std::string> lines) {
  const std::size_t n = lines.size();
  lines[n - 3] = "lines " + std::to_string(n);
  lines[n - 2] = ChecksumLine(lines, n - 2);
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  return text;
}

std::size_t LineStarting(const std::vector<std::string>& lines, const std::string& start) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind(start, 0) == 0) return i;
  }
  ADD_FAILURE() << "no line " << start;
  return 0;
}

// The generator's state is one long line of digits, a third of a small
// save: the byte-by-byte tests take a sample of it and every other byte.
struct GeneratorLine {
  std::size_t start;
  std::size_t end;
  explicit GeneratorLine(const std::string& save)
      : start(save.find("\r\nrandom ") + 10), end(save.find("\r\n", start)) {}
  bool Skips(std::size_t at) const { return at > start + 4 && at + 4 < end && at % 37 != 0; }
};

// The rows of a message, trailing blanks cut, joined as the words were.
std::string MessageRows(const Screen& screen) {
  std::string text;
  for (int row = 1; row <= 3; ++row) {
    const std::string line = TrimmedRow(screen, row);
    if (line.empty()) break;
    text += (text.empty() || text.back() == ' ' ? "" : " ") + line;
  }
  return text;
}

// The game's process ends: its hold on its save goes with it.
void EndRun(TestGame& t) {
  ReleaseSavedGame(t.game);
}

const std::vector<std::string> kSaveHeld = {"TICKR4.SAV", "TICKR4.SAV.lock"};

}  // namespace

TEST(SavedGame, AwkwardGameReadsBackBitForBit) {
  TempFolder folder;
  TestGame t(true, 7);
  MakeAwkwardGame(t, folder);
  const std::string text = SavedGameText(t.game);
  ASSERT_FALSE(text.empty());

  TestGame u(true, 99);
  const Status read = ParseSavedGame(text, u.game);
  ASSERT_TRUE(read.ok()) << read.reason();
  ExpectSameSave(t.game, u.game);
  EXPECT_EQ(u.game.seed, 4000000123u);
  EXPECT_EQ(u.con().screen.colour, 26);
  EXPECT_EQ(NextDraws(u, 50), NextDraws(t, 50));
  // Saving the loaded game gives the same file.
  RandomUnit(t.con());
  RandomUnit(u.con());
  EXPECT_EQ(SavedGameText(u.game), SavedGameText(t.game));
}

TEST(SavedGame, NamesAreRawUtf8OnDisk) {
  TempFolder folder;
  TestGame t(true, 7);
  MakeSmallGame(t, folder);
  t.state().players[1].playerName =
      "\x9C"
      "5, please";
  AutosaveGame(t.game);
  const std::string bytes = GetBytes(folder.File("TICKR4.SAV"));
  EXPECT_EQ(bytes.rfind("Tickerhouse saved game, format 2\r\n", 0), 0u);
  EXPECT_NE(bytes.find("player 1 playerName \xC2\xA3"
                       "5, please\r\n"),
            std::string::npos);
  EXPECT_EQ(bytes.substr(bytes.size() - 19), "end of saved game\r\n");
}

TEST(SavedGame, AutosaveThenResumeFromTheFile) {
  TempFolder folder;
  TestGame t(true, 7);
  MakeAwkwardGame(t, folder);
  AutosaveGame(t.game);
  // Written atomically: only the save, the index file of its 600 days and
  // its game's lock stand in the folder.
  EXPECT_EQ(folder.Names(),
            (std::vector<std::string>{"TICKR4.SAV", "TICKR4.SAV.idx", "TICKR4.SAV.lock"}));
  EndRun(t);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"TICKR4.SAV", "TICKR4.SAV.idx"}));

  TestGame u(true, 1);
  u.game.dataDir = folder.path;
  ASSERT_TRUE(OfferSavedGame(u.game, ResumeChoice::kResume));
  ExpectSameSave(t.game, u.game);
  EXPECT_EQ(u.con().screen.colour, 26);
  EXPECT_EQ(NextDraws(u, 20), NextDraws(t, 20));
  EXPECT_EQ(ScreenText(u.con().screen), std::string(24, '\n'));  // kResume asks nothing
}

TEST(SavedGame, AutosaveDrawsNothingAndShowsNothing) {
  TempFolder folder;
  TestGame t(true, 7);
  MakeSmallGame(t, folder);
  PrintText(t.con(), "what the screen held");
  SetColour(t.con(), 12);
  const std::string before = t.real->StateText();
  const std::string screenBefore = ScreenText(t.con().screen);
  const Screen shown = t.con().screen;

  AutosaveGame(t.game);
  AutosaveGame(t.game);  // and again over the first

  EXPECT_EQ(t.real->StateText(), before);
  EXPECT_EQ(ScreenText(t.con().screen), screenBefore);
  EXPECT_EQ(t.con().screen.row, shown.row);
  EXPECT_EQ(t.con().screen.col, shown.col);
  EXPECT_EQ(t.con().screen.colour, 12);
  EXPECT_EQ(folder.Names(), kSaveHeld);
}

TEST(SavedGame, GeneratorThatCannotBeSavedWritesNoSave) {
  TempFolder folder;
  TestGame t;  // scripted draws: no state to save
  MakeSmallGame(t, folder);
  AutosaveGame(t.game);
  EXPECT_EQ(t.scripted.draws, 0);
  EXPECT_TRUE(folder.Names().empty());
  EXPECT_EQ(SavedGameText(t.game), "");
}

TEST(SavedGame, RemoveSavedGame) {
  TempFolder folder;
  TestGame t(true, 7);
  MakeSmallGame(t, folder);
  AutosaveGame(t.game);
  ASSERT_TRUE(Exists(folder.File("TICKR4.SAV")));
  RemoveSavedGame(t.game);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"TICKR4.SAV.lock"});
  RemoveSavedGame(t.game);  // nothing there: nothing happens
  EndRun(t);
  EXPECT_TRUE(folder.Names().empty());
  EXPECT_FALSE(OfferSavedGame(t.game, ResumeChoice::kAsk));
}

TEST(SavedGame, NoSaveShowsNothing) {
  TempFolder folder;
  for (ResumeChoice choice : {ResumeChoice::kAsk, ResumeChoice::kResume, ResumeChoice::kNew}) {
    TestGame t(true, 7);
    t.game.dataDir = folder.path;
    PrintText(t.con(), "untouched");
    EXPECT_FALSE(OfferSavedGame(t.game, choice));
    EXPECT_EQ(RowText(t.con().screen, 1).substr(0, 9), "untouched");
    EXPECT_TRUE(t.keyboard.Empty());
  }
}

struct QuestionCase {
  std::vector<std::string> answers;
  bool resumed;
  int promptRows;  // rows with the yes/no prompt
};

void PrintTo(const QuestionCase& c, std::ostream* os) {
  *os << c.answers.size() << " answers";
}

class ContinueQuestion : public testing::TestWithParam<QuestionCase> {};

TEST_P(ContinueQuestion, AsksUntilYesOrNo) {
  const QuestionCase& c = GetParam();
  TempFolder folder;
  TestGame saved(true, 7);
  MakeSmallGame(saved, folder);
  saved.state().day = 8;
  saved.state().indexHistory.assign(9, 5000);
  AutosaveGame(saved.game);
  EndRun(saved);

  TestGame t(true, 7);
  t.game.dataDir = folder.path;
  for (const auto& a : c.answers) t.keyboard.AddLine(a);
  const std::string draws = t.real->StateText();
  EXPECT_EQ(OfferSavedGame(t.game, ResumeChoice::kAsk), c.resumed);
  EXPECT_TRUE(t.keyboard.Empty());

  const Screen& screen = t.con().screen;
  EXPECT_EQ(RowText(screen, 1).substr(0, 40), "A game saved on day 9 can be continued. ");
  EXPECT_EQ(CellColour(screen, 1, 1), 7);
  for (int row = 2; row < 2 + c.promptRows; ++row) {
    EXPECT_EQ(RowText(screen, row).substr(0, 18), "Yes (Y) or No (N) ") << row;
    EXPECT_EQ(CellColour(screen, row, 1), 7);
  }
  EXPECT_EQ(RowText(screen, 2 + c.promptRows), std::string(80, ' '));
  if (c.resumed) {
    EXPECT_EQ(t.state().day, 8);
    EXPECT_EQ(t.state().players[2].playerName, "Bob, Jr");
  } else {
    // The new game starts from a fresh state and an untouched generator; the
    // save stays until the new game's first day replaces it.
    EXPECT_EQ(t.state().day, 0);
    EXPECT_EQ(t.state().numPlayers, 0);
    EXPECT_EQ(t.real->StateText(), draws);
  }
  // Either way the game now holds the save it will write.
  EXPECT_EQ(t.game.save.name, "TICKR4.SAV");
  EXPECT_EQ(folder.Names(), kSaveHeld);
}

INSTANTIATE_TEST_SUITE_P(SavedGame, ContinueQuestion,
                         testing::Values(QuestionCase{{"Y"}, true, 1},
                                         QuestionCase{{"N"}, false, 1},
                                         QuestionCase{{"y", "", "yes", "Y"}, true, 4},
                                         QuestionCase{{"no", "N"}, false, 2}));

TEST(SavedGame, NewChoiceLeavesAGoodSaveAlone) {
  TempFolder folder;
  TestGame saved(true, 7);
  MakeSmallGame(saved, folder);
  AutosaveGame(saved.game);
  const std::string bytes = GetBytes(folder.File("TICKR4.SAV"));

  TestGame t(true, 7);
  t.game.dataDir = folder.path;
  EXPECT_FALSE(OfferSavedGame(t.game, ResumeChoice::kNew));
  EXPECT_EQ(ScreenText(t.con().screen), std::string(24, '\n'));
  EXPECT_EQ(GetBytes(folder.File("TICKR4.SAV")), bytes);
  EXPECT_EQ(t.state().numPlayers, 0);
}

// Every way a save can come to harm: each is refused, shown and kept aside.
struct DamageCase {
  const char* name;
  std::string (*damage)(const std::string& good);
  const char* reason;
  // Without `damage`: the line that starts with `start` becomes `line`, and
  // the save is resealed.
  const char* start = nullptr;
  const char* line = nullptr;
};

std::string Empty(const std::string&) {
  return "";
}
std::string Junk(const std::string&) {
  std::string junk;
  for (int i = 0; i < 5000; ++i) junk.push_back(static_cast<char>((i * 7919) % 256));
  return junk;
}
std::string OtherFile(const std::string&) {
  return "Ann\r\n 12.5 \r\n2026\r\n";
}
std::string NextVersion(const std::string& good) {
  std::string text = good;
  text.replace(text.find("format 2"), 8, "format 3");
  return text;
}
std::string HalfGone(const std::string& good) {
  return good.substr(0, good.size() / 2);
}
std::string FlippedDigit(const std::string& good) {
  std::string text = good;
  const std::size_t at = text.find("player 1 money ") + 15;
  text[at] = text[at] == '0' ? '1' : '0';
  return text;
}
std::string LineDropped(const std::string& good) {
  std::string text = good;
  const std::size_t at = text.find("slot 2 price");
  text.erase(at, text.find('\n', at) + 1 - at);
  return text;
}
std::string NotUtf8(const std::string& good) {
  // Such a line is taken as code page 437; the name then differs.
  std::string text = good;
  text.replace(text.find("Bob, Jr"), 7, "Bob, J\xFF");
  return text;
}
std::string Edited(const std::string& good, const std::string& start, const std::string& line) {
  std::vector<std::string> lines = SplitCrLf(good);
  lines[LineStarting(lines, start)] = line;
  return Reseal(lines);
}
std::string FieldsSwapped(const std::string& g) {
  std::vector<std::string> lines = SplitCrLf(g);
  std::swap(lines[LineStarting(lines, "day ")], lines[LineStarting(lines, "colour ")]);
  return Reseal(lines);
}
std::string ShortHistory(const std::string& g) {
  // Day 0 stands, so the history must hold at least entry 0.
  std::vector<std::string> lines = SplitCrLf(g);
  const std::size_t at = LineStarting(lines, "history ");
  lines[at] = "history 0";
  lines.erase(lines.begin() + static_cast<long>(at) + 1);
  return Reseal(lines);
}
std::string ExtraLine(const std::string& g) {
  std::vector<std::string> lines = SplitCrLf(g);
  lines.insert(lines.end() - 3, "surname 341 Extra");
  return Reseal(lines);
}

std::string HugeName(const std::string& g) {
  return Edited(g, "player 1 playerName ", "player 1 playerName " + std::string(60000, 'A'));
}
std::string NameBeyond255(const std::string& g) {
  return Edited(g, "player 1 playerName ", "player 1 playerName " + std::string(256, 'A'));
}
std::string BiggerThanAnySave(const std::string& g) {
  // Sound up to its end, where a line follows longer than any game writes.
  return g + std::string(32 << 20, 'x') + "\r\n";
}
std::string LongerHistory(const std::string& g) {
  std::vector<std::string> lines = SplitCrLf(g);
  const std::size_t at = LineStarting(lines, "history ");
  lines[at] = "history 2";
  lines.insert(lines.begin() + static_cast<long>(at) + 4, "index 1 459c4000");
  return Reseal(lines);
}

void PrintTo(const DamageCase& c, std::ostream* os) {
  *os << c.name;
}

class DamagedSave : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedSave, IsRefusedShownAndKeptAsBad) {
  const DamageCase& c = GetParam();
  TempFolder folder;
  TestGame saved(true, 7);
  MakeSmallGame(saved, folder);
  const std::string good = SavedGameText(saved.game);
  const std::string damaged = c.damage ? c.damage(good) : Edited(good, c.start, c.line);
  PutBytes(folder.File("TICKR4.SAV"), damaged);
  PutBytes(folder.File("TICKR4.SAV.bad"), "an older damaged save");

  std::vector<std::string> kept = {"TICKR4.SAV.bad"};
  for (ResumeChoice choice : {ResumeChoice::kAsk, ResumeChoice::kResume, ResumeChoice::kNew}) {
    SCOPED_TRACE(static_cast<int>(choice));
    PutBytes(folder.File("TICKR4.SAV"), damaged);
    TestGame t(true, 7);
    t.game.dataDir = folder.path;
    t.Lines({""});
    const std::string draws = t.real->StateText();
    EXPECT_FALSE(OfferSavedGame(t.game, choice));
    EXPECT_TRUE(t.keyboard.Empty());  // the message waits for RETURN

    // Each is kept beside those before it, none overwritten.
    kept.push_back("TICKR4.SAV.bad" + std::to_string(kept.size() + 1));
    const std::string message = "The saved game could not be read (" + std::string(c.reason) +
                                "); it was kept as " + kept.back() + ".";
    EXPECT_EQ(MessageRows(t.con().screen), message);
    EXPECT_EQ(CellColour(t.con().screen, 1, 1), 12);
    EndRun(t);
    EXPECT_EQ(folder.Names(), kept);
    EXPECT_EQ(GetBytes(folder.File(kept.back())), damaged);
    EXPECT_EQ(GetBytes(folder.File("TICKR4.SAV.bad")), "an older damaged save");
    EXPECT_EQ(t.state().numPlayers, 0);
    EXPECT_EQ(t.real->StateText(), draws);
  }
}

INSTANTIATE_TEST_SUITE_P(
    SavedGame, DamagedSave,
    testing::Values(
        DamageCase{"Empty", Empty, "the file is empty"},
        DamageCase{"Junk", Junk, "not a saved game"},
        DamageCase{"OtherFile", OtherFile, "not a saved game"},
        DamageCase{"NextVersion", NextVersion, "format version 3, not 2"},
        DamageCase{"HalfGone", HalfGone, "the file is cut short"},
        DamageCase{"FlippedDigit", FlippedDigit, "the checksum does not match"},
        DamageCase{"LineDropped", LineDropped, "the line count is wrong"},
        DamageCase{"NotUtf8", NotUtf8, "the checksum does not match"},
        DamageCase{"SevenPlayers", nullptr, "line 8: numPlayers out of range", "numPlayers ",
                   "numPlayers 7"},
        DamageCase{"NoPlayers", nullptr, "line 8: numPlayers out of range", "numPlayers ",
                   "numPlayers 0"},
        DamageCase{"BadSector", nullptr, "line 52: slot 3 sectorIndex out of range",
                   "slot 3 sectorIndex ", "slot 3 sectorIndex 11"},
        DamageCase{"HugeVolatility", nullptr, "line 32: slot 1 volatility out of range",
                   "slot 1 volatility ", "slot 1 volatility 1000000"},
        DamageCase{"BadFloat", nullptr, "line 29: slot 1 price is not a number", "slot 1 price ",
                   "slot 1 price 120"},
        DamageCase{"NumberWithBlank", nullptr, "line 4: day is not a number", "day ", "day 0 "},
        DamageCase{"FieldsSwapped", FieldsSwapped, "line 3: not colour"},
        DamageCase{"ShortHistory", ShortHistory, "line 719: history out of range"},
        DamageCase{"HistoryTooLong", nullptr, "line 719: history out of range", "history ",
                   "history 2000000000"},
        DamageCase{"BadGenerator", nullptr, "the generator state is refused", "random ",
                   "random 1 2 3"},
        DamageCase{"ExtraLine", ExtraLine, "line 724: one line too many"},
        // Sound in form, checksum and all, but what no game can reach.
        DamageCase{"NegativeMoney", nullptr, "line 128: player 1 money out of range",
                   "player 1 money ", "player 1 money bf800000"},
        DamageCase{"NanMoney", nullptr, "line 133: player 2 money out of range", "player 2 money ",
                   "player 2 money 7fc00000"},
        DamageCase{"InfiniteMoney", nullptr, "line 128: player 1 money out of range",
                   "player 1 money ", "player 1 money 7f800000"},
        DamageCase{"NanPrice", nullptr, "line 29: slot 1 price out of range", "slot 1 price ",
                   "slot 1 price 7fc00000"},
        DamageCase{"NegativeHolding", nullptr, "line 166: holding 1 2 out of range", "holding 1 2 ",
                   "holding 1 2 f149f2ca"},
        DamageCase{"HugeName", HugeName, "line 127: player 1 playerName too long"},
        DamageCase{"NameBeyond255", NameBeyond255, "line 127: player 1 playerName too long"},
        DamageCase{"Stopped", nullptr, "line 6: quitRequested out of range", "quitRequested ",
                   "quitRequested 1"},
        DamageCase{"PeriodAstray", nullptr, "day and daysToDividend disagree", "daysToDividend ",
                   "daysToDividend 1"},
        DamageCase{"ClosedButHeld", nullptr, "slot 2 is closed but held", "holding 2 1 ",
                   "holding 2 1 3f800000"},
        DamageCase{"TrustInASector", nullptr, "slot 1 isUnitTrust and sectorIndex disagree",
                   "slot 1 isUnitTrust ", "slot 1 isUnitTrust 1"},
        DamageCase{"ListedWithoutSector", nullptr, "slot 1 is listed without a sector",
                   "slot 1 sectorIndex ", "slot 1 sectorIndex 0"},
        DamageCase{"LongerHistory", LongerHistory, "line 719: history out of range"},
        // A save claims at most a million days.
        DamageCase{"DayBeyondTheLimit", nullptr, "line 4: day out of range", "day ", "day 1000001"},
        DamageCase{"BiggerThanAnySave", BiggerThanAnySave,
                   "the file is bigger than any saved game"}),
    [](const testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST(SavedGame, EveryTruncationIsRefused) {
  TempFolder folder;
  TestGame saved(true, 7);
  MakeSmallGame(saved, folder);
  const std::string good = SavedGameText(saved.game);
  TestGame t(true, 7);
  const GeneratorLine random(good);
  // Only the closing line end may go: the rest of the save is whole then.
  for (std::size_t size = 0; size + 2 < good.size(); ++size) {
    if (random.Skips(size)) continue;
    ASSERT_FALSE(ParseSavedGame(good.substr(0, size), t.game).ok()) << size;
  }
  EXPECT_EQ(t.state().numPlayers, 0);
  const Status whole = ParseSavedGame(good.substr(0, good.size() - 2), t.game);
  EXPECT_TRUE(whole.ok()) << whole.reason();
}

TEST(SavedGame, EveryChangedByteIsRefused) {
  TempFolder folder;
  TestGame saved(true, 7);
  MakeSmallGame(saved, folder);
  const std::string good = SavedGameText(saved.game);
  TestGame t(true, 7);
  const GeneratorLine random(good);
  for (unsigned char flip : {0x01, 0x80}) {
    for (std::size_t at = 0; at < good.size(); ++at) {
      // Every byte of the head and the tail, where the format's own lines
      // stand; a sample of the fields between.
      const bool edge = at < 600 || at + 600 > good.size();
      if (random.Skips(at) || (!edge && at % (flip == 0x01 ? 7 : 11) != 0)) continue;
      std::string text = good;
      text[at] = static_cast<char>(text[at] ^ flip);
      ASSERT_FALSE(ParseSavedGame(text, t.game).ok()) << at << " " << int{flip};
    }
  }
  EXPECT_EQ(t.state().numPlayers, 0);
}

TEST(SavedGame, RefusedSaveLeavesTheGameAsItWas) {
  TestGame t(true, 7);
  t.state().day = 3;
  SetColour(t.con(), 9);
  const std::string draws = t.real->StateText();
  EXPECT_EQ(ParseSavedGame("Tickerhouse saved game, format 1\r\n", t.game).reason(),
            "the file is cut short");
  EXPECT_EQ(t.state().day, 3);
  EXPECT_EQ(t.con().screen.colour, 9);
  EXPECT_EQ(t.real->StateText(), draws);
}

TEST(SavedGame, TheLongestSaveAGameCanWriteReadsBack) {
  // The most days a save may claim, the whole history in the save itself (as
  // the first format kept it), and every text at its longest in characters
  // of three bytes on disk: the size limit leaves room for all of it.
  TempFolder folder;
  TestGame saved(true, 7);
  MakeAwkwardGame(saved, folder);
  GameState& s = saved.state();
  s.day = 1'000'000;
  s.daysToDividend = (3 - s.day % kDaysPerPeriod) % kDaysPerPeriod;
  s.indexHistory.assign(static_cast<std::size_t>(s.day) + 1, 5000.0f);
  const std::string longest(255, '\xB0');
  s.titleText = s.creditText = longest;
  for (CompanySlot& slot : s.slots) slot.companyName = longest;
  for (int p = 0; p <= kMaxPlayers; ++p) s.players[p].playerName = longest;
  for (Sector& sector : s.sectors) sector.sectorName = longest;
  for (std::string& surname : s.surnames) surname = longest;
  for (auto& slot : s.stats.slot) slot.holder = longest;
  for (std::string& name : s.stats.categoryName) name = longest;
  for (auto& entry : s.highScores.entry) entry.name = longest;
  const std::string text = SavedGameText(saved.game);
  EXPECT_GT(text.size(), std::size_t{20} << 20);

  TestGame t(true, 7);
  const Status read = ParseSavedGame(text, t.game);
  ASSERT_TRUE(read.ok()) << read.reason();
  EXPECT_EQ(SavedGameText(t.game), text);
}

TEST(SavedGame, LineEndsOfLfAloneStillRead) {
  TempFolder folder;
  TestGame saved(true, 7);
  MakeSmallGame(saved, folder);
  std::string text = SavedGameText(saved.game);
  for (std::size_t at = text.find('\r'); at != std::string::npos; at = text.find('\r', at)) {
    text.erase(at, 1);
  }
  TestGame t(true, 7);
  const Status read = ParseSavedGame(text, t.game);
  ASSERT_TRUE(read.ok()) << read.reason();
  ExpectSameSave(saved.game, t.game);
}

namespace {

// The real file system, with renames that fail.
class NoRenames : public FileOps {
 public:
  int Rename(const char*, const char*) override {
    errno = EACCES;
    return -1;
  }
};

}  // namespace

namespace {

// The notices a display is given, in order.
class NoticeRecorder : public Display {
 public:
  std::vector<std::string> notices;
  void Notice(std::string_view text) override { notices.emplace_back(text); }
};

// A day on: what the next day's save holds.
void NextDay(GameState& s) {
  ++s.day;
  s.daysToDividend = (s.daysToDividend + kDaysPerPeriod - 1) % kDaysPerPeriod;
  s.indexHistory.push_back(5000 + s.day);
}

}  // namespace

TEST(SavedGame, FailedAutosaveIsToldAtOnceAndKeepsTheLastDay) {
  TempFolder folder;
  TestGame t(true, 7);
  MakeSmallGame(t, folder);
  NoticeRecorder notices;
  t.con().displays.push_back(&notices);
  AutosaveGame(t.game);
  const std::string first = GetBytes(folder.File("TICKR4.SAV"));
  EXPECT_TRUE(notices.notices.empty());

  NoRenames faulty;
  t.game.fileOps = &faulty;
  const std::string told = "Could not save TICKR4.SAV: Permission denied; the game goes on unsaved";
  NextDay(t.state());
  AutosaveGame(t.game);
  EXPECT_EQ(notices.notices, std::vector<std::string>{told});
  // The game's screen stays as it was: the notice is over it, not in it.
  EXPECT_EQ(ScreenText(t.con().screen), std::string(24, '\n'));
  EXPECT_TRUE(t.game.records.status.ok());
  // The day before of this same game is the best point to go on from.
  EXPECT_EQ(GetBytes(folder.File("TICKR4.SAV")), first);
  EXPECT_EQ(folder.Names(), kSaveHeld);

  // Told once while saving keeps failing, and again once it failed anew.
  NextDay(t.state());
  AutosaveGame(t.game);
  EXPECT_EQ(notices.notices.size(), 1u);
  t.game.fileOps = nullptr;
  NextDay(t.state());
  AutosaveGame(t.game);
  EXPECT_EQ(notices.notices.size(), 1u);
  t.game.fileOps = &faulty;
  NextDay(t.state());
  AutosaveGame(t.game);
  EXPECT_EQ(notices.notices, (std::vector<std::string>{told, told}));
}

TEST(SavedGame, FailingNewGameNeverLeavesTheDeclinedSaveAsItsOwn) {
  TempFolder folder;
  {
    TestGame earlier(true, 7);
    MakeSmallGame(earlier, folder);
    AutosaveGame(earlier.game);
  }
  TestGame t(true, 8);
  t.game.dataDir = folder.path;
  t.Lines({"N"});
  ASSERT_FALSE(OfferSavedGame(t.game, ResumeChoice::kAsk));
  NoRenames faulty;
  t.game.fileOps = &faulty;
  MakeSmallGame(t, folder);
  t.state().players[1].playerName = "Cy";
  AutosaveGame(t.game);
  // The players replaced that game; it must not come back as this one.
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"TICKR4.SAV.lock"});
  EndRun(t);
  TestGame next(true, 7);
  next.game.dataDir = folder.path;
  EXPECT_FALSE(OfferSavedGame(next.game, ResumeChoice::kResume));
}

TEST(SavedGame, ResumedGameThatFailsToSaveKeepsItsSave) {
  TempFolder folder;
  {
    TestGame earlier(true, 7);
    MakeSmallGame(earlier, folder);
    AutosaveGame(earlier.game);
  }
  const std::string bytes = GetBytes(folder.File("TICKR4.SAV"));
  TestGame t(true, 8);
  t.game.dataDir = folder.path;
  ASSERT_TRUE(OfferSavedGame(t.game, ResumeChoice::kResume));
  NoRenames faulty;
  t.game.fileOps = &faulty;
  AutosaveGame(t.game);
  EXPECT_EQ(GetBytes(folder.File("TICKR4.SAV")), bytes);
}

TEST(SavedGame, BadSaveThatCannotBeRenamedSaysSo) {
  TempFolder folder;
  PutBytes(folder.File("TICKR4.SAV"), "junk");
  TestGame t(true, 7);
  t.game.dataDir = folder.path;
  NoRenames faulty;
  t.game.fileOps = &faulty;
  t.Lines({""});
  EXPECT_FALSE(OfferSavedGame(t.game, ResumeChoice::kAsk));
  EXPECT_EQ(MessageRows(t.con().screen),
            "The saved game could not be read (not a saved game) nor renamed (Permission "
            "denied).");
  EXPECT_EQ(RowText(t.con().screen, 2).substr(0, 10), "denied).  ");  // broken between words
  EXPECT_EQ(GetBytes(folder.File("TICKR4.SAV")), "junk");
}

TEST(SavedGame, FolderInThePlaceOfTheSaveIsSetAside) {
  TempFolder folder;
  std::filesystem::create_directory(folder.File("TICKR4.SAV"));
  TestGame t(true, 7);
  t.game.dataDir = folder.path;
  t.Lines({""});
  EXPECT_FALSE(OfferSavedGame(t.game, ResumeChoice::kResume));
  EXPECT_EQ(RowText(t.con().screen, 1).substr(0, 52),
            "The saved game could not be read (not a plain file);");
  EXPECT_TRUE(std::filesystem::is_directory(folder.File("TICKR4.SAV.bad")));
}

namespace {

// Plays a whole game by reading each prompt off the screen. Its answers
// depend only on the prompt, the day and how often the prompt came in a row,
// never on how many answers came before, so a resumed game is answered as
// the uninterrupted one was. It keeps a snapshot of every prompt's screen.
class AutoPlayer : public Keyboard, public Display {
 public:
  struct Snapshot {
    int day;
    std::string screen;  // glyphs, colours, cursor and current colour
  };

  AutoPlayer(Game& g, int endOnDay) : g_(g), endOnDay_(endOnDay) {}
  std::vector<Snapshot> snapshots;

  Key ReadKey() override {
    if (keys_.empty()) return Key{KeyKind::kEnd, 0};
    const Key key = keys_.front();
    keys_.pop_front();
    return key;
  }

  void BeforeAnswer(const Screen& screen) override {
    const int day = g_.state.day;
    snapshots.push_back({day, ScreenShot(screen)});
    if (endOnDay_ > 0 && day >= endOnDay_) return;  // the window closes

    const std::string prompt = RowText(screen, screen.row).substr(0, screen.col - 1);
    std::string kind = prompt.substr(0, 12);
    attempt_ = kind == lastKind_ ? attempt_ + 1 : 1;
    lastKind_ = kind;
    if (attempt_ > 30) return;  // lost: end the input rather than loop
    std::string answer;
    if (Has(prompt, "How many players")) {
      answer = "2";
    } else if (Has(prompt, "Name")) {
      answer = g_.state.players[1].playerName.empty() ? "Ann, \x9C"
                                                        "1"
                                                      : "Bob";
    } else if (Has(prompt, "Trade in which")) {
      // The row above names the player.
      const int turn = RowText(screen, screen.row - 1).rfind("Bob", 0) == 0 ? 2 : 0;
      answer = attempt_ == 1 ? std::to_string(1 + (day + turn) % 5) : "0";
    } else if (Has(prompt, "Buy how many")) {
      answer = attempt_ == 1 && day % 3 != 0 ? std::to_string(1 + day % 4) : "0";
    } else if (Has(prompt, "Sell how many")) {
      answer = attempt_ == 1 ? "1" : "0";
    } else if (Has(prompt, "Yes (Y) or No (N)")) {
      answer = day >= 20 ? "Y" : attempt_ == 1 ? "maybe" : "N";
    }
    for (char ch : answer) keys_.push_back(Key{KeyKind::kChar, static_cast<unsigned char>(ch)});
    keys_.push_back(Key{KeyKind::kEnter, 0});
  }

 private:
  static bool Has(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
  }
  Game& g_;
  int endOnDay_;
  std::deque<Key> keys_;
  std::string lastKind_;
  int attempt_ = 0;
};

enum class Start { kFresh, kResume, kLoaded };

// One run of the game `t` in `folder`: from start-up, from the save, or from
// the save already loaded into `t`. A run cut off before its end (endOnDay)
// still holds its save, as a game standing at a prompt does, when `stays`.
std::vector<AutoPlayer::Snapshot> RunGame(TestGame& t, const TempFolder& folder, int endOnDay,
                                          Start start, bool stays = false) {
  t.game.dataDir = folder.path;
  t.con().noDelay = true;
  AutoPlayer player(t.game, endOnDay);
  t.con().keyboard = &player;
  t.con().displays.push_back(&player);
  try {
    if (start != Start::kFresh) {
      if (start == Start::kResume) {
        EXPECT_TRUE(OfferSavedGame(t.game, ResumeChoice::kResume));
      }
      EXPECT_EQ(t.game.seed, 7u);
      DayLoop(t.game, true);
    } else {
      t.game.seed = 7;
      StartUp(t.game, 7);
      DayLoop(t.game);
    }
  } catch (const InputEnded&) {
  }
  if (!stays) EndRun(t);
  t.con().keyboard = &t.keyboard;
  t.con().displays.pop_back();
  return player.snapshots;
}

}  // namespace

TEST(SavedGame, ResumedGameGoesOnExactlyAsTheUninterruptedOne) {
  TempFolder whole;
  TempFolder broken;
  TestGame wholeGame(true, 7);
  TestGame brokenGame(true, 7);
  TestGame resumedGame(true, 7);
  const auto uninterrupted = RunGame(wholeGame, whole, 0, Start::kFresh);
  const GameState& wholeEnd = wholeGame.state();
  ASSERT_EQ(wholeEnd.quitRequested, 1);
  ASSERT_EQ(wholeEnd.day, 20);

  const auto interrupted = RunGame(brokenGame, broken, 9, Start::kFresh);
  ASSERT_EQ(brokenGame.state().day, 9);
  ASSERT_TRUE(Exists(broken.File("TICKR4.SAV")));
  const auto resumed = RunGame(resumedGame, broken, 0, Start::kResume);

  std::size_t day9 = 0;
  while (day9 < uninterrupted.size() && uninterrupted[day9].day < 9) ++day9;
  ASSERT_EQ(interrupted.size(), day9 + 1);  // the first prompt of day 9 found no answer
  ASSERT_EQ(resumed.size(), uninterrupted.size() - day9);
  ASSERT_GT(resumed.size(), 40u);
  for (std::size_t i = 0; i < resumed.size(); ++i) {
    ASSERT_EQ(resumed[i].day, uninterrupted[day9 + i].day) << i;
    ASSERT_EQ(resumed[i].screen, uninterrupted[day9 + i].screen) << "snapshot " << day9 + i;
  }
  EXPECT_NE(wholeEnd.players[1].money, wholeEnd.players[2].money);  // they traded
  ExpectSameSave(wholeGame.game, resumedGame.game);
  // The players stopped: the save went, and the records are the same.
  EXPECT_EQ(broken.Names(), whole.Names());
  EXPECT_FALSE(Exists(broken.File("TICKR4.SAV")));
  for (const std::string& name : whole.Names()) {
    EXPECT_EQ(GetBytes(broken.File(name)), GetBytes(whole.File(name))) << name;
  }
}

namespace {

// Players counted in the statistics book of the folder (slot 6's value).
float PlayersCounted(const TempFolder& folder) {
  return RecordNumber(ReadRecordLines(nullptr, folder.path, "TICKR4.TK4", kAllLines), 12);
}

}  // namespace

TEST(SavedGame, GameHeldAtAPromptKeepsItsSaveWhileAnotherPlaysToItsEnd) {
  TempFolder folder;
  TestGame first(true, 7);
  RunGame(first, folder, 9, Start::kFresh, true);  // stands at a prompt of day 9
  const std::string held = GetBytes(folder.File("TICKR4.SAV"));

  TestGame second(true, 7);
  second.game.dataDir = folder.path;
  // Nothing to offer: the only save is held. The new game saves beside it.
  EXPECT_FALSE(OfferSavedGame(second.game, ResumeChoice::kAsk));
  EXPECT_EQ(ScreenText(second.con().screen), std::string(24, '\n'));
  EXPECT_EQ(second.game.save.name, "TICKR4-2.SAV");
  RunGame(second, folder, 0, Start::kFresh);
  ASSERT_EQ(second.state().quitRequested, 1);
  EXPECT_EQ(GetBytes(folder.File("TICKR4.SAV")), held);
  EXPECT_FALSE(Exists(folder.File("TICKR4-2.SAV")));
  EXPECT_EQ(PlayersCounted(folder), 2);

  // The first game's window closes; its save is offered and goes on.
  EndRun(first);
  TestGame third(true, 7);
  third.game.dataDir = folder.path;
  third.Lines({"Y"});
  ASSERT_TRUE(OfferSavedGame(third.game, ResumeChoice::kAsk));
  EXPECT_EQ(RowText(third.con().screen, 1).substr(0, 39),
            "A game saved on day 9 can be continued.");
  EXPECT_EQ(third.game.save.name, "TICKR4.SAV");
  const auto resumed = RunGame(third, folder, 0, Start::kLoaded);
  ASSERT_FALSE(resumed.empty());
  EXPECT_EQ(resumed.front().day, 9);
  EXPECT_EQ(third.state().quitRequested, 1);
  EXPECT_TRUE(folder.Names() == (std::vector<std::string>{"TICKR4.TK4", "TICKR4.TXT"}))
      << folder.Names().size();
  EXPECT_EQ(PlayersCounted(folder), 4);
}

TEST(SavedGame, TwoResumesOfOneSaveContinueItOnce) {
  TempFolder folder;
  TestGame cut(true, 7);
  RunGame(cut, folder, 9, Start::kFresh);
  TestGame one(true, 7);
  TestGame two(true, 7);
  one.game.dataDir = folder.path;
  two.game.dataDir = folder.path;
  ASSERT_TRUE(OfferSavedGame(one.game, ResumeChoice::kResume));
  // The second finds the save held: a new game, under a name of its own.
  EXPECT_FALSE(OfferSavedGame(two.game, ResumeChoice::kResume));
  EXPECT_EQ(two.state().day, 0);
  EXPECT_EQ(two.game.save.name, "TICKR4-2.SAV");
  EndRun(two);
  RunGame(one, folder, 0, Start::kLoaded);
  EXPECT_EQ(one.state().quitRequested, 1);
  EXPECT_EQ(PlayersCounted(folder), 2);
  TestGame later(true, 7);
  later.game.dataDir = folder.path;
  EXPECT_FALSE(OfferSavedGame(later.game, ResumeChoice::kResume));
}

namespace {

// Saves of four games in one folder: Ann's (day 5), Cy's (day 9) and Di's
// (day 13) games have ended, Ed's still runs. Ann's save is the newest, then
// Di's, then Cy's.
struct FourSaves {
  TempFolder folder;
  TestGame games[4] = {TestGame(true, 7), TestGame(true, 7), TestGame(true, 7), TestGame(true, 7)};
  FourSaves() {
    const char* names[] = {"Ann", "Cy", "Di", "Ed"};
    for (int i = 0; i < 4; ++i) {
      TestGame& t = games[i];
      MakeSmallGame(t, folder);
      t.state().players[1].playerName = names[i];
      t.state().day = 4 + 4 * i;
      t.state().indexHistory.assign(static_cast<std::size_t>(t.state().day) + 1, 5000);
      AutosaveGame(t);
    }
    const auto now = std::filesystem::file_time_type::clock::now();
    std::filesystem::last_write_time(folder.File("TICKR4.SAV"), now);
    std::filesystem::last_write_time(folder.File("TICKR4-2.SAV"), now - std::chrono::hours(2));
    std::filesystem::last_write_time(folder.File("TICKR4-3.SAV"), now - std::chrono::hours(1));
    for (int i = 0; i < 3; ++i) EndRun(games[i]);
  }
  void AutosaveGame(TestGame& t) { tickerhouse::AutosaveGame(t.game); }
};

struct ListCase {
  const char* name;
  ResumeChoice choice;
  std::vector<std::string> answers;
  const char* continued;  // the first player of the game continued, "" for a new game
  const char* saveName;   // the save the game then holds
};

void PrintTo(const ListCase& c, std::ostream* os) {
  *os << c.name;
}

class SeveralSaves : public testing::TestWithParam<ListCase> {};

}  // namespace

TEST_P(SeveralSaves, AreListedAndOneOrANewGameChosen) {
  const ListCase& c = GetParam();
  FourSaves saves;
  TestGame t(true, 7);
  t.game.dataDir = saves.folder.path;
  for (const std::string& a : c.answers) t.keyboard.AddLine(a);
  EXPECT_EQ(OfferSavedGame(t.game, c.choice), std::string(c.continued) != "");
  EXPECT_TRUE(t.keyboard.Empty());
  EXPECT_EQ(t.state().players[1].playerName, c.continued);
  EXPECT_EQ(t.game.save.name, c.saveName);
  if (c.choice == ResumeChoice::kAsk) {
    const Screen& screen = t.con().screen;
    EXPECT_EQ(RowText(screen, 1).substr(0, 35), "Saved games that can be continued: ");
    // Newest first, each with the day it goes on with and its players; the
    // game still running is not among them.
    EXPECT_EQ(RowText(screen, 3).substr(0, 24), "  1 . Day 5: Ann, Bob, J");
    EXPECT_EQ(RowText(screen, 4).substr(0, 24), "  2 . Day 13: Di, Bob, J");
    EXPECT_EQ(RowText(screen, 5).substr(0, 24), "  3 . Day 9: Cy, Bob, Jr");
    EXPECT_EQ(RowText(screen, 7).substr(0, 47), "Continue which game (1-3) or 0 for a new game: ");
  }
  // Every save but the one continued stays for later.
  for (const char* name : {"TICKR4.SAV", "TICKR4-2.SAV", "TICKR4-3.SAV", "TICKR4-4.SAV"}) {
    EXPECT_TRUE(Exists(saves.folder.File(name))) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    SavedGame, SeveralSaves,
    testing::Values(
        ListCase{"First", ResumeChoice::kAsk, {"1"}, "Ann", "TICKR4.SAV"},
        ListCase{"Last", ResumeChoice::kAsk, {"3"}, "Cy", "TICKR4-2.SAV"},
        ListCase{"AskedAgain", ResumeChoice::kAsk, {"4", "", "-1", "2"}, "Di", "TICKR4-3.SAV"},
        ListCase{"NewGame", ResumeChoice::kAsk, {"0"}, "", "TICKR4-5.SAV"},
        ListCase{"ResumeTakesTheNewest", ResumeChoice::kResume, {}, "Ann", "TICKR4.SAV"},
        ListCase{"NewAsksNothing", ResumeChoice::kNew, {}, "", "TICKR4-5.SAV"}),
    [](const testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

TEST(SavedGame, SaveOfTheFirstFormatStillContinues) {
  // Written by the program before the index file: the whole history inline.
  TempFolder folder;
  PutBytes(folder.File("TICKR4.SAV"),
           GetBytes(TICKERHOUSE_SOURCE_DIR "/tests/data/format1-day12.sav"));
  TestGame t(true, 1);
  t.game.dataDir = folder.path;
  ASSERT_TRUE(OfferSavedGame(t.game, ResumeChoice::kResume));
  EXPECT_EQ(t.game.seed, 7u);
  EXPECT_EQ(t.state().day, 11);
  EXPECT_EQ(t.state().numPlayers, 2);
  EXPECT_EQ(t.state().players[2].playerName, "Bob");
  EXPECT_EQ(t.state().indexHistory.size(), 12u);

  // It goes on in the current format, which reads back the same.
  AutosaveGame(t.game);
  EXPECT_EQ(GetBytes(folder.File("TICKR4.SAV")).rfind("Tickerhouse saved game, format 2\r\n", 0),
            0u);
  EndRun(t);
  TestGame u(true, 2);
  u.game.dataDir = folder.path;
  ASSERT_TRUE(OfferSavedGame(u.game, ResumeChoice::kResume));
  ExpectSameSave(t.game, u.game);
  EXPECT_EQ(NextDraws(u, 20), NextDraws(t, 20));
}

TEST(SavedGame, DaysAppendToTheIndexFileAndNeverWriteItAgain) {
  TempFolder folder;
  TestGame t(true, 7);
  MakeAwkwardGame(t, folder);
  AutosaveGame(t.game);
  const std::string first = GetBytes(folder.File("TICKR4.SAV.idx"));
  struct stat before {};
  ASSERT_EQ(stat(folder.File("TICKR4.SAV.idx").c_str(), &before), 0);
  for (int d = 0; d < 700; ++d) {
    NextDay(t.state());
    AutosaveGame(t.game);
  }
  struct stat after {};
  ASSERT_EQ(stat(folder.File("TICKR4.SAV.idx").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);  // the same file, never replaced
  const std::string now = GetBytes(folder.File("TICKR4.SAV.idx"));
  EXPECT_EQ(now.substr(0, first.size()), first);
  EXPECT_GT(now.size(), first.size());
  // The save itself holds only the newest entries.
  EXPECT_LT(GetBytes(folder.File("TICKR4.SAV")).size(), 40'000u);

  EndRun(t);
  TestGame u(true, 1);
  u.game.dataDir = folder.path;
  ASSERT_TRUE(OfferSavedGame(u.game, ResumeChoice::kResume));
  ExpectSameSave(t.game, u.game);
}

TEST(SavedGame, IndexLinesPastTheSaveAreIgnored) {
  // A day appended its entries, then the window closed before the save.
  TempFolder folder;
  TestGame t(true, 7);
  MakeAwkwardGame(t, folder);
  AutosaveGame(t.game);
  EndRun(t);
  const std::string index = GetBytes(folder.File("TICKR4.SAV.idx"));
  PutBytes(folder.File("TICKR4.SAV.idx"), index + "index 600 459c4000\r\nindex 601 45");
  TestGame u(true, 1);
  u.game.dataDir = folder.path;
  ASSERT_TRUE(OfferSavedGame(u.game, ResumeChoice::kResume));
  ExpectSameSave(t.game, u.game);
  // The resumed game writes the index file whole once, without those lines.
  AutosaveGame(u.game);
  EXPECT_EQ(GetBytes(folder.File("TICKR4.SAV.idx")), index);
}

struct IndexDamage {
  const char* name;
  std::string (*damage)(const std::string& index);
  const char* reason;
};

std::string IndexGone(const std::string&) {
  return "";
}
std::string IndexShort(const std::string& index) {
  return index.substr(0, index.size() / 2);
}
std::string IndexChanged(const std::string& index) {
  std::string text = index;
  text[text.find("index 3 ") + 9] ^= 1;
  return text;
}
std::string IndexNotANumber(const std::string& index) {
  std::string text = index;
  text.replace(text.find("index 3 ") + 8, 8, "zzzzzzzz");
  return text;
}

void PrintTo(const IndexDamage& c, std::ostream* os) {
  *os << c.name;
}

class DamagedIndexFile : public testing::TestWithParam<IndexDamage> {};

TEST_P(DamagedIndexFile, RefusesTheSaveAndGoesAsideWithIt) {
  const IndexDamage& c = GetParam();
  TempFolder folder;
  TestGame t(true, 7);
  MakeAwkwardGame(t, folder);
  AutosaveGame(t.game);
  EndRun(t);
  const std::string save = GetBytes(folder.File("TICKR4.SAV"));
  const std::string damaged = c.damage(GetBytes(folder.File("TICKR4.SAV.idx")));
  PutBytes(folder.File("TICKR4.SAV.idx"), damaged);
  TestGame u(true, 1);
  u.game.dataDir = folder.path;
  u.Lines({""});
  EXPECT_FALSE(OfferSavedGame(u.game, ResumeChoice::kResume));
  EXPECT_EQ(MessageRows(u.con().screen), "The saved game could not be read (" +
                                             std::string(c.reason) +
                                             "); it was kept as TICKR4.SAV.bad.");
  EndRun(u);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"TICKR4.SAV.bad", "TICKR4.SAV.bad.idx"}));
  EXPECT_EQ(GetBytes(folder.File("TICKR4.SAV.bad")), save);
  EXPECT_EQ(GetBytes(folder.File("TICKR4.SAV.bad.idx")), damaged);
}

INSTANTIATE_TEST_SUITE_P(
    SavedGame, DamagedIndexFile,
    testing::Values(IndexDamage{"Gone", IndexGone, "the index file is missing or short"},
                    IndexDamage{"Short", IndexShort, "the index file is missing or short"},
                    IndexDamage{"Changed", IndexChanged, "the index file does not match"},
                    IndexDamage{"NotANumber", IndexNotANumber,
                                "line 4 of the index file is damaged"}),
    [](const testing::TestParamInfo<IndexDamage>& info) { return std::string(info.param.name); });

namespace {

// The real file system, with a disk that fills as the index file grows.
class FullOnAppend : public FileOps {
 public:
  int Open(const char* path, int flags, int mode) override {
    if ((flags & O_APPEND) != 0) {
      errno = ENOSPC;
      return -1;
    }
    return FileOps::Open(path, flags, mode);
  }
};

}  // namespace

TEST(SavedGame, AFailedIndexAppendKeepsTheLastSaveAndIsWrittenWholeNextDay) {
  TempFolder folder;
  TestGame t(true, 7);
  MakeAwkwardGame(t, folder);
  NoticeRecorder notices;
  t.con().displays.push_back(&notices);
  AutosaveGame(t.game);
  for (int d = 0; d < 256; ++d) {
    NextDay(t.state());
    AutosaveGame(t.game);
  }
  const std::string save = GetBytes(folder.File("TICKR4.SAV"));
  FullOnAppend full;
  t.game.fileOps = &full;
  NextDay(t.state());
  AutosaveGame(t.game);  // the day that moves entries to the index file
  EXPECT_EQ(notices.notices,
            std::vector<std::string>{
                "Could not save TICKR4.SAV: No space left on device; the game goes on unsaved"});
  EXPECT_EQ(GetBytes(folder.File("TICKR4.SAV")), save);

  t.game.fileOps = nullptr;
  NextDay(t.state());
  AutosaveGame(t.game);
  EndRun(t);
  TestGame u(true, 1);
  u.game.dataDir = folder.path;
  ASSERT_TRUE(OfferSavedGame(u.game, ResumeChoice::kResume));
  ExpectSameSave(t.game, u.game);
}

TEST(SavedGame, EveryNameHeldIsToldOnceAndWritesNothing) {
  TempFolder folder;
  std::vector<HeldLock> running(99);
  for (std::size_t n = 0; n < running.size(); ++n) {
    const std::string name = n == 0 ? "TICKR4.SAV" : "TICKR4-" + std::to_string(n + 1) + ".SAV";
    ASSERT_EQ(running[n].TryHold(folder.File(name + ".lock")), LockResult::kHeld) << name;
  }
  TestGame t(true, 7);
  MakeSmallGame(t, folder);
  NoticeRecorder notices;
  t.con().displays.push_back(&notices);
  AutosaveGame(t.game);
  NextDay(t.state());
  AutosaveGame(t.game);
  EXPECT_EQ(notices.notices,
            std::vector<std::string>{"Could not save the game: every save name of this folder is "
                                     "held by a running game; the game goes on unsaved"});
  EXPECT_EQ(folder.Names().size(), 99u);  // the lock files alone
}

namespace {

// The real file system, where a hand damages the save after it was first
// read: between the offer and the players' answer.
class DamagedAfterTheOffer : public FileOps {
 public:
  std::string save;
  int Open(const char* path, int flags, int mode) override {
    if (path == save && (flags & O_ACCMODE) == O_RDONLY && ++reads_ == 2) {
      std::string bytes = GetBytes(save);
      bytes[bytes.find("player 1 money ") + 15] ^= 1;
      PutBytes(save, bytes);
    }
    return FileOps::Open(path, flags, mode);
  }

 private:
  int reads_ = 0;
};

// The files of a folder that does not exist, kept in another: only what
// goes through the file seam finds them.
class MovedFolder : public FileOps {
 public:
  MovedFolder(std::string seen, std::string real)
      : seen_(std::move(seen)), real_(std::move(real)) {}
  int Open(const char* path, int flags, int mode) override {
    return FileOps::Open(Real(path).c_str(), flags, mode);
  }
  int Stat(const char* path, struct stat* info) override {
    return FileOps::Stat(Real(path).c_str(), info);
  }
  int Lstat(const char* path, struct stat* info) override {
    return FileOps::Lstat(Real(path).c_str(), info);
  }
  long Readlink(const char* path, char* target, unsigned long size) override {
    return FileOps::Readlink(Real(path).c_str(), target, size);
  }
  int Rename(const char* from, const char* to) override {
    return FileOps::Rename(Real(from).c_str(), Real(to).c_str());
  }
  int Unlink(const char* path) override { return FileOps::Unlink(Real(path).c_str()); }
  std::vector<std::string> List(const char* folder) override {
    return FileOps::List(Real(folder).c_str());
  }

 private:
  std::string Real(const std::string& path) const {
    return path.rfind(seen_, 0) == 0 ? real_ + path.substr(seen_.size()) : path;
  }
  std::string seen_;
  std::string real_;
};

}  // namespace

TEST(SavedGame, SaveDamagedAfterItWasOfferedIsKeptAsideAndANewGameStarts) {
  TempFolder folder;
  TestGame saved(true, 7);
  MakeSmallGame(saved, folder);
  AutosaveGame(saved.game);
  EndRun(saved);
  TestGame t(true, 7);
  t.game.dataDir = folder.path;
  DamagedAfterTheOffer ops;
  ops.save = folder.File("TICKR4.SAV");
  t.game.fileOps = &ops;
  t.Lines({"Y", ""});
  EXPECT_FALSE(OfferSavedGame(t.game, ResumeChoice::kAsk));
  EXPECT_TRUE(t.keyboard.Empty());
  EXPECT_EQ(MessageRows(t.con().screen),
            "The saved game could not be read (the checksum does not match); it was kept as "
            "TICKR4.SAV.bad.");
  EXPECT_EQ(t.state().numPlayers, 0);
  // The new game has a name of its own, not the damaged one's.
  AutosaveGame(t.game);
  EndRun(t);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"TICKR4.SAV", "TICKR4.SAV.bad"}));
  EXPECT_NE(GetBytes(folder.File("TICKR4.SAV")), GetBytes(folder.File("TICKR4.SAV.bad")));
}

TEST(SavedGame, SavesAreReadAndWrittenThroughTheFileSeam) {
  // Offered, read with its index file, continued and saved again, all in a
  // folder that only the seam knows.
  TempFolder folder;
  TestGame t(true, 7);
  MakeAwkwardGame(t, folder);
  AutosaveGame(t.game);
  EndRun(t);
  ASSERT_EQ(folder.Names(), (std::vector<std::string>{"TICKR4.SAV", "TICKR4.SAV.idx"}));
  const std::string seen = "/no/such/folder";
  MovedFolder moved(seen, folder.path);
  TestGame u(true, 1);
  u.game.dataDir = seen;
  u.game.fileOps = &moved;
  u.Lines({"Y"});
  ASSERT_TRUE(OfferSavedGame(u.game, ResumeChoice::kAsk));
  ExpectSameSave(t.game, u.game);
  NextDay(u.state());
  AutosaveGame(u.game);
  EndRun(u);

  TestGame v(true, 1);
  v.game.dataDir = folder.path;
  ASSERT_TRUE(OfferSavedGame(v.game, ResumeChoice::kResume));
  ExpectSameSave(u.game, v.game);
  EXPECT_EQ(v.state().day, 600);
}

}  // namespace tickerhouse
