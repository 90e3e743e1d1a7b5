// The saved game's text and its index file: what a save writes, that it reads
// back bit for bit, and that every damage to either is refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "console/devices.h"
#include "console/screen.h"
#include "flow/saved_game.h"
#include "support/saved_game_text.h"
#include "support/saved_games.h"

namespace tickerhouse {

namespace {

// The fixture adds nothing of its own; it gives these tests their suite name, while the temporary
// folder they use comes from SaveFolderTest.
class SaveFormat : public SaveFolderTest {};

}  // namespace

namespace {

// The checksum a save carries over the lines before it (FNV-1a, 64 bits).
std::string ChecksumLine(const std::vector<std::string>& lines, std::size_t count) {
  // The 64-bit type matters: the multiplication relies on unsigned wrap-around modulo 2^64.
  std::uint64_t hash = 14695981039346656037ull;
  for (std::size_t i = 0; i < count; ++i) {
    // Every line is hashed with a bare LF behind it, although the file has CRLF, so the checksum
    // does not depend on the kind of line end. LineEndsOfLfAloneStillRead relies on this.
    for (char ch : lines[i] + "\n") {
      // Without the cast, a byte from 80 up could be sign-extended and flip the upper bits of the
      // hash too. The order, xor before multiply, is what makes this FNV-1a and not FNV-1.
      hash ^= static_cast<unsigned char>(ch);
      hash *= 1099511628211ull;
    }
  }
  char text[32];
  // Zero padding keeps the hash at sixteen digits. With "check " and the closing null that makes
  // 23 bytes of the 32.
  std::snprintf(text, sizeof text, "check %016llx", static_cast<unsigned long long>(hash));
  return text;
}

// Expects every line to end in CRLF, the last one included. The final step then puts start exactly
// at text.size(), so the loop ends without adding an empty line. An empty text gives no lines.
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
  // This has to follow the new line count, because the checksum covers the first n - 2 lines and
  // the count is the last of them.
  lines[n - 2] = ChecksumLine(lines, n - 2);
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  return text;
}

// Finds the first line with this prefix. Callers end the prefix with a blank so that "day " cannot
// match the daysToDividend line.
std::size_t LineStarting(const std::vector<std::string>& lines, const std::string& start) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind(start, 0) == 0) return i;
  }
  // This failure does not stop the test. The 0 returned afterwards only keeps the caller's index
  // valid, and the test is already marked as failed.
  ADD_FAILURE() << "no line " << start;
  return 0;
}

// The generator's state is one long line of digits, a third of a small
// save: the byte-by-byte tests take a sample of it and every other byte.
struct GeneratorLine {
  // Must stay declared before end: members are initialised in the order of declaration, and end is
  // searched for from start.
  std::size_t start;
  std::size_t end;
  explicit GeneratorLine(const std::string& save)
      : start(save.find("\r\nrandom ") + 10), end(save.find("\r\n", start)) {}
  // Keeps the bytes near both ends of the digits and, between them, those whose offset is a
  // multiple of 37. With start 1000 and end 7000, offsets 1005 to 6995 are skipped apart from
  // 1036, 1073 and so on.
  bool Skips(std::size_t at) const { return at > start + 4 && at + 4 < end && at % 37 != 0; }
};

}  // namespace

TEST_F(SaveFormat, AwkwardGameReadsBackBitForBit) {
  TestGame t(true, 7);
  MakeAwkwardGame(t);
  const std::string text = SavedGameText(t.game);
  ASSERT_FALSE(text.empty());

  // Another seed than the saved game's, so that equal draws further down can only come from the
  // generator state that was read.
  TestGame u(true, 99);
  const Status read = ParseSavedGame(text, u.game);
  ASSERT_TRUE(read.ok()) << read.reason();
  ExpectSameSave(t.game, u.game);
  // This seed is above 2147483647, so it does not fit a signed 32-bit number.
  EXPECT_EQ(u.game.seed, 4000000123u);
  EXPECT_EQ(u.con().screen.colour, 26);
  EXPECT_EQ(NextDraws(u, 50), NextDraws(t, 50));
  // Saving the loaded game gives the same file.
  RandomUnit(t.con());
  RandomUnit(u.con());
  // The text holds the generator's state, so both games must have made the same number of draws by
  // now. A draw in only one of them would make the texts differ.
  EXPECT_EQ(SavedGameText(u.game), SavedGameText(t.game));
}

TEST_F(SaveFormat, NamesAreRawUtf8OnDisk) {
  TestGame t(true, 7);
  MakeSmallGame(t);
  // Byte 9C is the pound sign in code page 437, which is C2 A3 in UTF-8. The literal is split
  // because a hex escape takes in all hex digits that follow, and would otherwise read the 5 as
  // part of it.
  t.state().players[1].playerName =
      "\x9C"
      "5, please";
  AutosaveGame(t.game);
  const std::string bytes = GetBytes(folder.File("TICKR4.SAV"));
  EXPECT_EQ(bytes.rfind("Tickerhouse saved game, format 2\r\n", 0), 0u);
  EXPECT_NE(bytes.find("player 1 playerName \xC2\xA3"
                       "5, please\r\n"),
            std::string::npos);
  // The end mark has 17 characters, and its CRLF makes 19 bytes.
  EXPECT_EQ(bytes.substr(bytes.size() - 19), "end of saved game\r\n");
}

TEST_F(SaveFormat, GeneratorThatCannotBeSavedWritesNoSave) {
  TestGame t;  // scripted draws: no state to save
  MakeSmallGame(t);
  AutosaveGame(t.game);
  // Trying to save must not use up a draw, or the game would go on differently for having been
  // saved.
  EXPECT_EQ(t.scripted.draws, 0);
  EXPECT_TRUE(folder.Names().empty());
  EXPECT_EQ(SavedGameText(t.game), "");
}

// Every way a save can come to harm: each is refused, shown and kept aside.
struct DamageCase {
  const char* name;
  // A plain function pointer, given the sound save and returning the harmed one. Null selects the
  // replacement of a single line instead.
  std::string (*damage)(const std::string& good);
  // The exact text expected between the brackets of the message, so a case also fixes which check
  // speaks first.
  const char* reason;
  // Without `damage`: the line that starts with `start` becomes `line`, and
  // the save is resealed.
  const char* start = nullptr;
  const char* line = nullptr;
};

std::string Empty(const std::string&) {
  return "";
}
// As 7919 is odd, every run of 256 steps gives each byte value once, starting 0, 239, 222. The
// junk therefore holds nulls, CR and LF, and is the same on every run.
std::string Junk(const std::string&) {
  std::string junk;
  for (int i = 0; i < 5000; ++i) junk.push_back(static_cast<char>((i * 7919) % 256));
  return junk;
}
std::string OtherFile(const std::string&) {
  return "Ann\r\n 12.5 \r\n2026\r\n";
}
// The checksum is left stale on purpose. The expected reason names the version, so the version has
// to be judged before the checksum.
std::string NextVersion(const std::string& good) {
  std::string text = good;
  text.replace(text.find("format 2"), 8, "format 3");
  return text;
}
std::string HalfGone(const std::string& good) {
  return good.substr(0, good.size() / 2);
}
// The prefix is 15 characters long, so this hits the first digit of the amount. The new digit
// always differs from the old one and the field stays well formed, which leaves the checksum to
// refuse it.
std::string FlippedDigit(const std::string& good) {
  std::string text = good;
  const std::size_t at = text.find("player 1 money ") + 15;
  text[at] = text[at] == '0' ? '1' : '0';
  return text;
}
// Takes out the line together with its line end. Both the count and the checksum are now wrong,
// and the expected reason shows that the count is compared first.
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
// Because the result is resealed, the count and checksum hold and the refusal must come from the
// check of the field itself.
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
// The line goes in ahead of the three closing lines, and Reseal counts it. The total is therefore
// right, and only the reader, expecting the closing lines there, can object.
std::string ExtraLine(const std::string& g) {
  std::vector<std::string> lines = SplitCrLf(g);
  lines.insert(lines.end() - 3, "surname 341 Extra");
  return Reseal(lines);
}

std::string HugeName(const std::string& g) {
  return Edited(g, "player 1 playerName ", "player 1 playerName " + std::string(60000, 'A'));
}
// One character more than the longest name accepted, which is 255 as
// TheLongestSaveAGameCanWriteReadsBack shows.
std::string NameBeyond255(const std::string& g) {
  return Edited(g, "player 1 playerName ", "player 1 playerName " + std::string(256, 'A'));
}
std::string BiggerThanAnySave(const std::string& g) {
  // Sound up to its end, where a line follows longer than any game writes.
  return g + std::string(32 << 20, 'x') + "\r\n";
}
// The counterpart of ShortHistory: two entries are claimed while the game still stands at day 0.
// The refusal names the history line, so the count is judged before the added entry matters.
std::string LongerHistory(const std::string& g) {
  std::vector<std::string> lines = SplitCrLf(g);
  const std::size_t at = LineStarting(lines, "history ");
  lines[at] = "history 2";
  lines.insert(lines.begin() + static_cast<long>(at) + 4, "index 1 459c4000");
  return Reseal(lines);
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DamageCase. Without it, a failure would print the raw bytes of the struct, which are mere
// pointers.
void PrintTo(const DamageCase& c, std::ostream* os) {
  *os << c.name;
}

// WithParamInterface adds the parameter to a fixture that already has a base class of its own.
class DamagedSave : public SaveFolderTest, public testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedSave, IsRefusedShownAndKeptAsBad) {
  const DamageCase& c = GetParam();
  TestGame saved(true, 7);
  MakeSmallGame(saved);
  const std::string good = SavedGameText(saved.game);
  const std::string damaged = c.damage ? c.damage(good) : Edited(good, c.start, c.line);
  PutBytes(folder.File("TICKR4.SAV"), damaged);
  PutBytes(folder.File("TICKR4.SAV.bad"), "an older damaged save");

  // Grows by one name per pass. The older file stands there from the start, so the three passes
  // expect bad2, bad3 and bad4.
  std::vector<std::string> kept = {"TICKR4.SAV.bad"};
  for (ResumeChoice choice : {ResumeChoice::kAsk, ResumeChoice::kResume, ResumeChoice::kNew}) {
    SCOPED_TRACE(static_cast<int>(choice));
    // The save is put back on each pass, since the pass before moved it aside.
    PutBytes(folder.File("TICKR4.SAV"), damaged);
    TestGame t(true, 7);
    t.game.dataDir = folder.path;
    // One empty line stands for the RETURN that the message waits for.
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
    // Together with the player count this shows that a refused save changes neither the game nor
    // the generator's next draws.
    EXPECT_EQ(t.real->StateText(), draws);
  }
}

INSTANTIATE_TEST_SUITE_P(
    SaveFormat, DamagedSave,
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

TEST_F(SaveFormat, EveryTruncationIsRefused) {
  TestGame saved(true, 7);
  MakeSmallGame(saved);
  const std::string good = SavedGameText(saved.game);
  TestGame t(true, 7);
  const GeneratorLine random(good);
  // Only the closing line end may go: the rest of the save is whole then.
  for (std::size_t size = 0; size + 2 < good.size(); ++size) {
    // For a save of 10000 bytes the loop tries lengths 0 to 9997. Length 9998, which lacks just
    // the final CRLF, is the one accepted below.
    if (random.Skips(size)) continue;
    ASSERT_FALSE(ParseSavedGame(good.substr(0, size), t.game).ok()) << size;
  }
  // The same game took all the refused texts, so this shows that none of them left players behind.
  EXPECT_EQ(t.state().numPlayers, 0);
  const Status whole = ParseSavedGame(good.substr(0, good.size() - 2), t.game);
  EXPECT_TRUE(whole.ok()) << whole.reason();
}

TEST_F(SaveFormat, EveryChangedByteIsRefused) {
  TestGame saved(true, 7);
  MakeSmallGame(saved);
  const std::string good = SavedGameText(saved.game);
  TestGame t(true, 7);
  const GeneratorLine random(good);
  // Flipping the lowest bit turns a digit into its neighbour, such as 4 into 5, which still looks
  // like a number. Flipping the highest bit turns plain ASCII into a byte that cannot stand alone
  // in UTF-8.
  for (unsigned char flip : {0x01, 0x80}) {
    for (std::size_t at = 0; at < good.size(); ++at) {
      // Every byte of the head and the tail, where the format's own lines
      // stand; a sample of the fields between.
      const bool edge = at < 600 || at + 600 > good.size();
      // Both samples apply at once inside the generator line. Away from the edges, its middle is
      // tested only at multiples of 259 (37 times 7) for the first flip and of 407 (37 times 11)
      // for the second.
      if (random.Skips(at) || (!edge && at % (flip == 0x01 ? 7 : 11) != 0)) continue;
      std::string text = good;
      text[at] = static_cast<char>(text[at] ^ flip);
      // The braces turn the flip into an int, as an unsigned char would be printed as a character.
      ASSERT_FALSE(ParseSavedGame(text, t.game).ok()) << at << " " << int{flip};
    }
  }
  EXPECT_EQ(t.state().numPlayers, 0);
}

TEST_F(SaveFormat, RefusedSaveLeavesTheGameAsItWas) {
  TestGame t(true, 7);
  t.state().day = 3;
  SetColour(t.con(), 9);
  const std::string draws = t.real->StateText();
  // The first format is still known, so this header passes and the refusal comes from the missing
  // rest. Day, colour and generator must be untouched even then.
  EXPECT_EQ(ParseSavedGame("Tickerhouse saved game, format 1\r\n", t.game).reason(),
            "the file is cut short");
  EXPECT_EQ(t.state().day, 3);
  EXPECT_EQ(t.con().screen.colour, 9);
  EXPECT_EQ(t.real->StateText(), draws);
}

TEST_F(SaveFormat, TheLongestSaveAGameCanWriteReadsBack) {
  // The most days a save may claim, the whole history in the save itself (as
  // the first format kept it), and every text at its longest in characters
  // of three bytes on disk: the size limit leaves room for all of it.
  TestGame saved(true, 7);
  MakeAwkwardGame(saved);
  GameState& s = saved.state();
  // The highest day accepted: the DayBeyondTheLimit case refuses 1000001.
  s.day = 1'000'000;
  // The countdown has to agree with the day, or the save would be refused like the one in
  // PeriodAstray.
  s.daysToDividend = (3 - s.day % kDaysPerPeriod) % kDaysPerPeriod;
  // Day 0 has an entry too, so day 1000000 needs 1000001 of them.
  s.indexHistory.assign(static_cast<std::size_t>(s.day) + 1, 5000.0f);
  // Byte B0 is a shade character in code page 437 and takes three bytes in UTF-8, so each of these
  // texts fills 765 bytes on disk.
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
  // Makes sure that the text really is large, above 20971520 bytes. BiggerThanAnySave adds 32 MiB
  // to a save and must be refused, so the size limit is held from both sides.
  EXPECT_GT(text.size(), std::size_t{20} << 20);

  TestGame t(true, 7);
  const Status read = ParseSavedGame(text, t.game);
  ASSERT_TRUE(read.ok()) << read.reason();
  EXPECT_EQ(SavedGameText(t.game), text);
}

TEST_F(SaveFormat, LineEndsOfLfAloneStillRead) {
  TestGame saved(true, 7);
  MakeSmallGame(saved);
  std::string text = SavedGameText(saved.game);
  // After an erase, the search goes on from the same offset, where the next character now stands.
  // No resealing is needed, since the checksum is taken over lines ended by LF.
  for (std::size_t at = text.find('\r'); at != std::string::npos; at = text.find('\r', at)) {
    text.erase(at, 1);
  }
  TestGame t(true, 7);
  const Status read = ParseSavedGame(text, t.game);
  ASSERT_TRUE(read.ok()) << read.reason();
  ExpectSameSave(saved.game, t.game);
}

TEST_F(SaveFormat, SaveOfTheFirstFormatStillContinues) {
  // Written by the program before the index file: the whole history inline.
  PutBytes(folder.File("TICKR4.SAV"),
           GetBytes(TICKERHOUSE_SOURCE_DIR "/tests/data/format1-day12.sav"));
  // Seeded with 1, so the 7 expected below must have come from the file.
  TestGame t(true, 1);
  t.game.dataDir = folder.path;
  ASSERT_TRUE(OfferSavedGame(t.game, ResumeChoice::kResume));
  EXPECT_EQ(t.game.seed, 7u);
  EXPECT_EQ(t.state().day, 11);
  EXPECT_EQ(t.state().numPlayers, 2);
  EXPECT_EQ(t.state().players[2].playerName, "Bob");
  // Days 0 to 11 make twelve entries.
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

TEST_F(SaveFormat, DaysAppendToTheIndexFileAndNeverWriteItAgain) {
  TestGame t(true, 7);
  MakeAwkwardGame(t);
  AutosaveGame(t.game);
  // Kept to compare with later: the file may only grow behind these bytes.
  const std::string first = GetBytes(folder.File("TICKR4.SAV.idx"));
  struct stat before {};
  ASSERT_EQ(stat(folder.File("TICKR4.SAV.idx").c_str(), &before), 0);
  for (int d = 0; d < 700; ++d) {
    NextDay(t.state());
    AutosaveGame(t.game);
  }
  struct stat after {};
  ASSERT_EQ(stat(folder.File("TICKR4.SAV.idx").c_str(), &after), 0);
  // Writing a temporary file and renaming it into place would give another inode.
  EXPECT_EQ(after.st_ino, before.st_ino);  // the same file, never replaced
  const std::string now = GetBytes(folder.File("TICKR4.SAV.idx"));
  EXPECT_EQ(now.substr(0, first.size()), first);
  // Without this, the test would also pass if the 700 days had added nothing to the index file.
  EXPECT_GT(now.size(), first.size());
  // The save itself holds only the newest entries.
  EXPECT_LT(GetBytes(folder.File("TICKR4.SAV")).size(), 40'000u);

  EndRun(t);
  TestGame u(true, 1);
  u.game.dataDir = folder.path;
  ASSERT_TRUE(OfferSavedGame(u.game, ResumeChoice::kResume));
  ExpectSameSave(t.game, u.game);
}

TEST_F(SaveFormat, IndexLinesPastTheSaveAreIgnored) {
  // A day appended its entries, then the window closed before the save.
  TestGame t(true, 7);
  MakeAwkwardGame(t);
  AutosaveGame(t.game);
  EndRun(t);
  const std::string index = GetBytes(folder.File("TICKR4.SAV.idx"));
  // One whole entry and one broken off in the middle of its number. Neither may matter, because
  // the save and not the length of the index file decides how many entries count.
  PutBytes(folder.File("TICKR4.SAV.idx"), index + "index 600 459c4000\r\nindex 601 45");
  TestGame u(true, 1);
  u.game.dataDir = folder.path;
  ASSERT_TRUE(OfferSavedGame(u.game, ResumeChoice::kResume));
  ExpectSameSave(t.game, u.game);
  // The resumed game writes the index file whole once, without those lines.
  AutosaveGame(u.game);
  // Equal to the file before the extra lines were added, so later days append behind sound
  // entries.
  EXPECT_EQ(GetBytes(folder.File("TICKR4.SAV.idx")), index);
}

struct IndexDamage {
  const char* name;
  std::string (*damage)(const std::string& index);
  const char* reason;
};

// The test writes this as an empty file, so the index file exists but holds no entries.
std::string IndexGone(const std::string&) {
  return "";
}
std::string IndexShort(const std::string& index) {
  return index.substr(0, index.size() / 2);
}
// The prefix has 8 characters, so this changes the second digit of the value. A 5 becomes a 4, for
// example: still a number, so the line can be read and only the comparison with the save can
// refuse it.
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

class DamagedIndexFile : public SaveFolderTest, public testing::WithParamInterface<IndexDamage> {};

// The save itself is sound here and only its index file is harmed, yet the two are refused as one.
TEST_P(DamagedIndexFile, RefusesTheSaveAndGoesAsideWithIt) {
  const IndexDamage& c = GetParam();
  TestGame t(true, 7);
  MakeAwkwardGame(t);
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
  // The index file is moved under the save's new name with .idx behind it, so the pair still
  // belongs together. The byte comparisons below show that both were moved unaltered.
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"TICKR4.SAV.bad", "TICKR4.SAV.bad.idx"}));
  EXPECT_EQ(GetBytes(folder.File("TICKR4.SAV.bad")), save);
  EXPECT_EQ(GetBytes(folder.File("TICKR4.SAV.bad.idx")), damaged);
}

INSTANTIATE_TEST_SUITE_P(
    SaveFormat, DamagedIndexFile,
    testing::Values(IndexDamage{"Gone", IndexGone, "the index file is missing or short"},
                    IndexDamage{"Short", IndexShort, "the index file is missing or short"},
                    IndexDamage{"Changed", IndexChanged, "the index file does not match"},
                    IndexDamage{"NotANumber", IndexNotANumber,
                                "line 4 of the index file is damaged"}),
    [](const testing::TestParamInfo<IndexDamage>& info) { return std::string(info.param.name); });

}  // namespace tickerhouse
