/*
 * Checks how record files are read, written and locked, with bytes and folder contents as the
 * evidence. Most tests put bytes into a fresh TempFolder, call the code through a Store, and
 * compare the lines, bytes or names that result. Disk() gives the real file system, while a
 * FaultyStore fails, counts or interrupts chosen operations. The readers are held to one set of
 * line rules however the bytes arrive, and a write must replace the old file whole or leave it
 * untouched with no temporary behind. The death tests run in a child process, whose folder the
 * parent inspects afterwards.
 */
#include "store/record_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/signals.h"
#include "store/held_lock.h"
#include "store/real_store.h"
#include "support/faulty_store.h"
#include "support/temp_folder.h"

namespace tickerhouse {

namespace {

// A lock file that games wait for in turn, removed as it is let go.
constexpr LockOptions kRecordsLock{.wait = true, .followLinks = true, .removeAfter = true};
constexpr const char* kLockFile = "L.LCK";

using Lines = std::vector<std::string>;

// The machine's files, as the game has them.
Store& Disk() {
  static RealStore store;
  return store;
}

// `bytes` is the raw file and `lines` what the reader must hand out, in code page 437, where 0x9C
// is the pound sign. `what` is only for messages: test names cannot hold its spaces and commas, so
// the cases are numbered instead.
struct ReadCase {
  const char* what;
  std::string bytes;
  Lines lines;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << c.what;
}

class ReadDamage : public ::testing::TestWithParam<ReadCase> {};

Lines AllLines(RecordLineReader& reader) {
  Lines lines;
  std::string line;
  while (reader.Next(&line)) lines.push_back(line);
  return lines;
}

// One input goes through four ways of reading, from a file and from memory, at once and line by
// line, so none can come to treat line ends or characters differently from the rest.
TEST_P(ReadDamage, GivesTheLinesThatStand) {
  TempFolder dir;
  PutBytes(dir.File("F.TXT"), GetParam().bytes);
  EXPECT_EQ(ReadRecordLines(Disk(), dir.path, "F.TXT", kAllLines), GetParam().lines);
  EXPECT_EQ(SplitRecordLines(GetParam().bytes), GetParam().lines) << "the same from memory";
  RecordLineReader file(Disk(), dir.path, "F.TXT");
  EXPECT_EQ(AllLines(file), GetParam().lines) << "the same a line at a time";
  RecordLineReader text(GetParam().bytes);
  EXPECT_EQ(AllLines(text), GetParam().lines) << "the same a line at a time from memory";
}

// CR, LF and CR LF each end a line, so "Ann\r\r\n\r\n" is "Ann" at the first CR and then two empty
// lines. A last line without an end still counts, but a final end adds no empty line. A line that
// is valid UTF-8 is turned into code page 437, C2 A3 becoming 9C and a character without a code
// becoming "?"; a line that is not valid is kept byte for byte. The NUL case gives lengths because
// a plain literal would stop at its first NUL.
INSTANTIATE_TEST_SUITE_P(
    RecordFile, ReadDamage,
    ::testing::Values(
        ReadCase{"empty", "", {}},
        ReadCase{"truncated mid-line", "Ann\r\n 3.5 \r\n 20", {"Ann", " 3.5 ", " 20"}},
        ReadCase{"LF only", "Ann\n 3.5 \n", {"Ann", " 3.5 "}},
        ReadCase{"CR only", "Ann\r 3.5 \r", {"Ann", " 3.5 "}},
        ReadCase{"CR only, no final end", "Ann\r 3.5 ", {"Ann", " 3.5 "}},
        ReadCase{"CR, CR LF, LF mixed", "a\rb\r\nc\nd", {"a", "b", "c", "d"}},
        ReadCase{"CR CR LF is an empty line", "Ann\r\r\n\r\n", {"Ann", "", ""}},
        ReadCase{"LF CR is two ends", "a\n\rb", {"a", "", "b"}},
        ReadCase{"no final line end, CR kept off", "Ann\r\nBob\r", {"Ann", "Bob"}},
        ReadCase{"NUL bytes",
                 std::string("A\0n\r\n\0\r\n", 8),
                 {std::string("A\0n", 3), std::string("\0", 1)}},
        ReadCase{"UTF-8 pound",
                 "\xC2\xA3"
                 "5\r\n",
                 {"\x9C"
                  "5"}},
        ReadCase{"older edition's pound",
                 "\x9C"
                 "5\r\n",
                 {"\x9C"
                  "5"}},
        ReadCase{
            "invalid line read whole as code page 437", "\xC2\xA3 \x9C\r\n", {"\xC2\xA3 \x9C"}},
        ReadCase{"each line judged alone", "\x9C\r\n\xC2\xA3\r\n", {"\x9C", "\x9C"}},
        ReadCase{"ASCII between upper-half lines",
                 "\xC2\xA3\r\nAnn\r\nB\xC2\xA3\r\n",
                 {"\x9C", "Ann", "B\x9C"}},
        ReadCase{"character code page 437 lacks",
                 "a\xE2\x80\xAE"
                 "b\r\n",
                 {"a?b"}},
        ReadCase{"a name with a comma", "Smith, Jones\r\n", {"Smith, Jones"}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// A file is read in pieces, so a line, or a CR LF, may be cut anywhere.
TEST(RecordFile, LinesDoNotDependOnWhereTheBytesAreCut) {
  const std::string bytes = "Ann\r\n 3.5 \r\rB\n\r\nC\xC2\xA3\r";
  const Lines whole = SplitRecordLines(bytes);
  ASSERT_EQ(whole, (Lines{"Ann", " 3.5 ", "", "B", "", "C\x9C"}));
  // Both ends are included, so one half is empty in the first and last turn. A cut at 4 falls
  // between CR and LF, which must still be one end, and a cut at 18 splits the two bytes of the
  // pound sign, so the splitter has to carry both over to the next Feed.
  for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
    LineSplitter splitter(kAllLines);
    splitter.Feed(std::string_view(bytes).substr(0, cut));
    splitter.Feed(std::string_view(bytes).substr(cut));
    EXPECT_EQ(splitter.Finish(), whole) << "cut at " << cut;
  }
  LineSplitter bytewise(kAllLines);
  for (const char& ch : bytes) bytewise.Feed(std::string_view(&ch, 1));
  EXPECT_EQ(bytewise.Finish(), whole) << "a byte at a time";
}

TEST(RecordFile, MissingOrUnreadableGivesNoLines) {
  TempFolder dir;
  EXPECT_TRUE(ReadRecordLines(Disk(), dir.path, "NONE.TXT", kAllLines).empty());
  EXPECT_TRUE(ReadRecordLines(Disk(), "", dir.path, kAllLines).empty());  // a folder
}

TEST(RecordFile, PipeOrDeviceInPlaceOfAFileReadsAsMissing) {
  TempFolder dir;
  ASSERT_EQ(mkfifo(dir.File("PIPE").c_str(), 0600), 0);
  EXPECT_TRUE(
      ReadRecordLines(Disk(), dir.path, "PIPE", kAllLines).empty());  // no writer: must not block
  EXPECT_TRUE(
      ReadRecordLines(Disk(), "/dev", "zero", kAllLines).empty());  // must not read for ever
}

TEST(RecordFile, HugeLineIsCutAndTheRestStillReads) {
  TempFolder dir;
  PutBytes(dir.File("F.TXT"), std::string(1 << 20, 'x') + "\r\n 5 \r\n");
  const Lines lines = FileLines(dir.File("F.TXT"));
  ASSERT_EQ(lines.size(), 2u);
  // The exact limit is left open: the line must be cut somewhere between 1,000 characters and 1
  // MiB. Two lines in all means the cut-off rest is dropped and not handed out as further lines.
  EXPECT_GT(lines[0].size(), 1000u);
  EXPECT_LT(lines[0].size(), 1u << 20);
  EXPECT_EQ(lines[0].find_first_not_of('x'), std::string::npos);
  EXPECT_EQ(lines[1], " 5 ");
}

TEST(RecordFile, HugeUtf8LineIsCutBetweenCharacters) {
  TempFolder dir;
  std::string line;
  while (line.size() < (1 << 20)) line += "\xC2\xA3";
  PutBytes(dir.File("F.TXT"), " " + line + "\r\n");  // odd start: a cut may fall mid-character
  const Lines lines = FileLines(dir.File("F.TXT"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_GT(lines[0].size(), 1000u);
  // Past the leading space there must be pound signs alone. Half a character at the cut would make
  // the line invalid UTF-8, and it would then come through as raw C2 A3 bytes.
  EXPECT_EQ(lines[0].substr(1).find_first_not_of('\x9C'), std::string::npos);
}

TEST(RecordFile, BinaryFileReads) {
  TempFolder dir;
  std::string bytes;
  unsigned state = 12345;
  for (int i = 0; i < (1 << 20); ++i) {
    state = state * 1103515245u + 12345u;
    bytes.push_back(static_cast<char>(state >> 24));
  }
  PutBytes(dir.File("F.TXT"), bytes);
  const Lines lines = FileLines(dir.File("F.TXT"));
  // Every CR ends a line, and every LF but the one of a CR LF.
  long ends = 0;
  // In "a\r\nb" the CR counts and the LF after it does not, which makes one end; the open last
  // line is added below.
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    ends += bytes[i] == '\r' || (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'));
  }
  const bool openEnd = bytes.back() != '\n' && bytes.back() != '\r';
  EXPECT_EQ(static_cast<long>(lines.size()), ends + (openEnd ? 1 : 0));
}

TEST(RecordFile, TenThousandLines) {
  TempFolder dir;
  std::string bytes;
  for (int i = 1; i <= 10000; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  PutBytes(dir.File("F.TXT"), bytes);
  const Lines lines = FileLines(dir.File("F.TXT"));
  ASSERT_EQ(lines.size(), 10000u);
  EXPECT_EQ(lines.front(), "line 1");
  EXPECT_EQ(lines.back(), "line 10000");
}

TEST(RecordFile, WritesUtf8WithCrLfAndReadsBack) {
  TempFolder dir;
  const Lines lines = {"Ann", " 1.5 ",
                       "\x9C"
                       "3",
                       "", "Smith, Jones"};
  const Status written = WriteRecordFile(Disk(), dir.path, "F.TXT", lines);
  ASSERT_TRUE(written.ok()) << written.reason();
  // In memory a character is one code page 437 byte, in the file it is UTF-8: 9C goes out as C2
  // A3. Each line, the last too, gets CR LF.
  EXPECT_EQ(GetBytes(dir.File("F.TXT")),
            "Ann\r\n 1.5 \r\n\xC2\xA3"
            "3\r\n\r\nSmith, Jones\r\n");
  EXPECT_EQ(FileLines(dir.File("F.TXT")), lines);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"F.TXT"});
}

TEST(RecordFile, EveryCodeSurvivesARoundTrip) {
  TempFolder dir;
  std::string all;
  // CR and LF would split the line, so 254 codes are left. Each needs a UTF-8 form of its own that
  // maps back to it, or two of them would come back alike.
  for (int c = 0; c < 256; ++c) {
    if (c != '\n' && c != '\r') all.push_back(static_cast<char>(c));
  }
  ASSERT_TRUE(WriteRecordFile(Disk(), dir.path, "F.TXT", {all}).ok());
  EXPECT_EQ(FileLines(dir.File("F.TXT")), Lines{all});
}

// Real calls, except the one named, which fails with EIO.
FaultyStore& FailingAt(FaultyStore& store, const std::string& operation) {
  store.Fail(operation, std::strerror(EIO));
  return store;
}

class WriteFault : public ::testing::TestWithParam<const char*> {};

// The steps named below all come before the old file is replaced or are the replacing itself, so a
// failure in one must leave the old bytes in place, take the temporary away and pass on the
// reason.
TEST_P(WriteFault, LeavesTheOldFileWholeAndNoTemporary) {
  TempFolder dir;
  const std::string old = "old\r\n 1 \r\n";
  PutBytes(dir.File("F.TXT"), old);
  FaultyStore ops;
  const Status written =
      WriteRecordFile(FailingAt(ops, GetParam()), dir.path, "F.TXT", {"new", "lines"});
  EXPECT_FALSE(written.ok());
  EXPECT_EQ(written.reason(), std::strerror(EIO));
  EXPECT_EQ(GetBytes(dir.File("F.TXT")), old);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"F.TXT"});
}

INSTANTIATE_TEST_SUITE_P(RecordFile, WriteFault,
                         ::testing::Values("create", "write", "sync", "close", "rename"));

TEST(RecordFile, LongFileIsMadeLineByLineAsItIsWritten) {
  TempFolder dir;
  constexpr std::size_t kCount = 100'000;  // many pieces
  auto line = [](std::size_t i) { return "entry " + std::to_string(i) + " \x9C"; };
  std::size_t next = 0;
  // The lines are asked for through a callback, and `next` proves that each index comes once and
  // in order, so a caller may build them as it goes.
  ASSERT_TRUE(WriteRecordFile(Disk(), dir.path, "F.TXT", kCount, [&](std::size_t i) {
                EXPECT_EQ(i, next++) << "once each, in order";
                return line(i);
              }).ok());
  EXPECT_EQ(next, kCount);
  const Lines lines = FileLines(dir.File("F.TXT"));
  ASSERT_EQ(lines.size(), kCount);
  for (std::size_t i = 0; i < kCount; i += 9973) EXPECT_EQ(lines[i], line(i));
  EXPECT_EQ(lines.back(), line(kCount - 1));

  // A piece that fails after another was written leaves the old file whole.
  const std::string old = GetBytes(dir.File("F.TXT"));
  // The second piece written fails.
  FaultyStore ops;
  int writes = 0;
  // Only writes are counted, as && stops before the increment for other operations. When the
  // second fails, the first piece is already in the temporary.
  ops.fault = [&writes](std::string_view op, const std::string&) {
    return op == "write" && ++writes == 2 ? Status::Error(std::strerror(EIO)) : Status::OK();
  };
  const Status failed = WriteRecordFile(ops, dir.path, "F.TXT", kCount,
                                        [](std::size_t i) { return std::to_string(i); });
  EXPECT_EQ(failed.reason(), std::strerror(EIO));
  EXPECT_EQ(GetBytes(dir.File("F.TXT")), old);
  EXPECT_EQ(dir.Names(), Lines{"F.TXT"});
}

TEST(RecordFile, ExceptionWhileWritingLeavesTheOldFileWholeAndNoTemporary) {
  TempFolder dir;
  const std::string old = "old\r\n 1 \r\n";
  PutBytes(dir.File("F.TXT"), old);
  // A call that throws, as an internal error does on its way to main.
  FaultyStore ops;
  ops.fault = [](std::string_view op, const std::string&) -> Status {
    if (op == "sync") throw std::runtime_error("sync exploded");
    return Status::OK();
  };
  EXPECT_THROW((void)WriteRecordFile(ops, dir.path, "F.TXT", {"new"}), std::runtime_error);
  EXPECT_EQ(GetBytes(dir.File("F.TXT")), old);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"F.TXT"});
}

TEST(RecordFile, ShortWritesStillWriteEverything) {
  TempFolder dir;
  FaultyStore ops;
  // A write may take fewer bytes than it was offered; the writer has to go on from that point or
  // the file would end short.
  ops.trickle = true;
  ASSERT_TRUE(WriteRecordFile(ops, dir.path, "F.TXT", {"Ann", " 2 "}).ok());
  EXPECT_EQ(GetBytes(dir.File("F.TXT")), "Ann\r\n 2 \r\n");
}

TEST(RecordFile, PathIsInTheDataFolder) {
  EXPECT_EQ(FolderFile("", "TICKR4.TXT"), "TICKR4.TXT");
  EXPECT_EQ(FolderFile("/some/where", "TICKR4.TXT"), "/some/where/TICKR4.TXT");
}

TEST(RecordFile, FolderThatIsAFileFailsWithItsReason) {
  TempFolder dir;
  PutBytes(dir.File("plain"), "x");
  const Status written = WriteRecordFile(Disk(), dir.File("plain"), "TICKR4.TK4", {"a"});
  EXPECT_EQ(written.reason(), std::strerror(ENOTDIR));
  EXPECT_EQ(GetBytes(dir.File("plain")), "x");
}

TEST(RecordFile, ItemsSkipLeadingBlanksAndMissingLinesAreEmpty) {
  const Lines lines = {"   Ann, Bob ", " 3.5 ", "", "x"};
  // Item numbers start at 1. Blanks in front are dropped and those behind kept, text is cut at 255
  // characters, and an item that is empty or past the end reads as "" or 0.
  EXPECT_EQ(RecordText(lines, 1), "Ann, Bob ");
  EXPECT_EQ(RecordText(lines, 3), "");
  EXPECT_EQ(RecordText(lines, 9), "");
  EXPECT_EQ(RecordText({std::string(1000, 'n')}, 1).size(), 255u);
  EXPECT_EQ(RecordNumber(lines, 2), 3.5f);
  EXPECT_EQ(RecordNumber(lines, 4), 0);
  EXPECT_EQ(RecordNumber(lines, 9), 0);
}

// An infinite value would be written back as a word that reads as 0, so a
// second save would differ from the first: it reads as 0 at once.
TEST(RecordFile, NumberBeyondTheFloatRangeReadsAsZero) {
  // The largest float is about 3.4028E+38, so 1E+39 and -1E+40 overflow while 3.4E+38 still fits.
  const Lines lines = {" 1E+39 ", "-1e40", " 3.4E+38 "};
  EXPECT_EQ(RecordNumber(lines, 1), 0);
  EXPECT_EQ(RecordNumber(lines, 2), 0);
  EXPECT_EQ(RecordNumber(lines, 3), 3.4e38f);
  EXPECT_EQ(RecordNumberLine(RecordNumber(lines, 1)), " 0 ");
}

}  // namespace

namespace {

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_mode & 0777;
}

class KeptMode : public ::testing::TestWithParam<mode_t> {};

// A rename puts a new file in the old one's place, so the bits have to be carried over on purpose.
// Mode 0444 also shows that replacing needs no write permission on the file itself, only on its
// folder.
TEST_P(KeptMode, ReplacedFileKeepsItsPermissionBits) {
  TempFolder dir;
  PutBytes(dir.File("F.TXT"), "old\r\n");
  ASSERT_EQ(chmod(dir.File("F.TXT").c_str(), GetParam()), 0);
  ASSERT_TRUE(WriteRecordFile(Disk(), dir.path, "F.TXT", {"new"}).ok());
  EXPECT_EQ(GetBytes(dir.File("F.TXT")), "new\r\n");
  EXPECT_EQ(ModeOf(dir.File("F.TXT")), GetParam());
}

INSTANTIATE_TEST_SUITE_P(RecordFile, KeptMode, ::testing::Values(0600, 0664, 0640, 0444),
                         [](const auto& info) { return "Mode0" + std::to_string(info.param); });

TEST(RecordFile, NewFileTakesTheUsualMode) {
  TempFolder dir;
  // The mask belongs to the whole process, so the test sets a known one and puts the tester's
  // back: 0666 without 022 is 0644.
  const mode_t mask = umask(022);
  ASSERT_TRUE(WriteRecordFile(Disk(), dir.path, "F.TXT", {"new"}).ok());
  umask(mask);
  EXPECT_EQ(ModeOf(dir.File("F.TXT")), 0644u);
}

TEST(RecordFile, LinkIsFollowedAndStays) {
  TempFolder dir;
  ASSERT_EQ(mkdir(dir.File("tables").c_str(), 0755), 0);
  PutBytes(dir.File("tables/T.TXT"), "old\r\n");
  ASSERT_EQ(chmod(dir.File("tables/T.TXT").c_str(), 0660), 0);
  ASSERT_EQ(mkdir(dir.File("data").c_str(), 0755), 0);
  // A relative link, then a link to that link.
  ASSERT_EQ(symlink("../tables/T.TXT", dir.File("data/HOP").c_str()), 0);
  ASSERT_EQ(symlink("HOP", dir.File("data/F.TXT").c_str()), 0);

  // The writer has to follow F.TXT to HOP to ../tables/T.TXT itself, taking the relative path from
  // the link's folder and not from the current one. Renaming onto F.TXT would swap the link for a
  // plain file and leave the table old.
  ASSERT_TRUE(WriteRecordFile(Disk(), dir.File("data"), "F.TXT", {"new"}).ok());
  struct stat info {};
  ASSERT_EQ(lstat(dir.File("data/F.TXT").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(GetBytes(dir.File("tables/T.TXT")), "new\r\n");
  EXPECT_EQ(ModeOf(dir.File("tables/T.TXT")), 0660u);
  // The temporary stood in the target's folder, and is gone.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"data", "tables"}));
  EXPECT_EQ(NamesIn(dir.File("tables")), std::vector<std::string>{"T.TXT"});
  EXPECT_EQ(NamesIn(dir.File("data")), (std::vector<std::string>{"F.TXT", "HOP"}));
}

TEST(RecordFile, LinkToNothingYetCreatesItsTarget) {
  TempFolder dir;
  ASSERT_EQ(symlink(dir.File("T.TXT").c_str(), dir.File("F.TXT").c_str()), 0);
  ASSERT_TRUE(WriteRecordFile(Disk(), dir.path, "F.TXT", {"new"}).ok());
  EXPECT_EQ(GetBytes(dir.File("T.TXT")), "new\r\n");
  EXPECT_EQ(GetBytes(dir.File("F.TXT")), "new\r\n");
}

TEST(RecordFile, LinkLoopFailsAndChangesNothing) {
  TempFolder dir;
  ASSERT_EQ(symlink("B", dir.File("A").c_str()), 0);
  ASSERT_EQ(symlink("A", dir.File("B").c_str()), 0);
  EXPECT_EQ(WriteRecordFile(Disk(), dir.path, "A", {"new"}).reason(), std::strerror(ELOOP));
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"A", "B"}));
}

// A process id that runs no process: a child that has been waited for.
pid_t DeadProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  // Until it is waited for, an ended child is still a process to the system, and its id would seem
  // to be in use.
  waitpid(child, nullptr, 0);
  return child;
}

TEST(RecordFile, LeftoversOfDeadGamesGoAndThoseOfRunningGamesStay) {
  TempFolder dir;
  const std::string dead = std::to_string(DeadProcess());
  const std::string alive = std::to_string(getppid());
  const std::string self = std::to_string(getpid());
  // A temporary is named after its record file, then ".tmp", the writer's process id, a hyphen and
  // a number. Only the first two go: the others belong to a live process, start with another name,
  // lack the hyphen and number, have "x" for an id, or are no temporary at all.
  for (const std::string& name :
       Lines{"TICKR4.SAV.tmp" + dead + "-0", "TICKR4.TXT.tmp" + dead + "-12",
             "TICKR4.TK4.tmp" + alive + "-0", "TICKR4.TXT.tmp" + self + "-0",
             "OTHER.TXT.tmp" + dead + "-0", "TICKR4.TXT.tmp" + dead, "TICKR4.TXT.tmpx-0",
             "TICKR4.TXT"}) {
    PutBytes(dir.File(name), "x");
  }
  RemoveDeadTemporaries(Disk(), dir.path);
  Lines kept = {
      "OTHER.TXT.tmp" + dead + "-0", "TICKR4.TK4.tmp" + alive + "-0", "TICKR4.TXT",
      "TICKR4.TXT.tmp" + dead,       "TICKR4.TXT.tmp" + self + "-0",  "TICKR4.TXT.tmpx-0"};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(dir.Names(), kept);
}

TEST(RecordFile, LockIsExclusiveAndLeavesNoFile) {
  TempFolder dir;
  const std::string lockPath = dir.File(kLockFile);
  auto takenByOthers = [&] {
    // Without O_CREAT the probe cannot make the file whose absence is checked later. A flock
    // belongs to the open file description, so a second open in this process is refused just as
    // another process would be; the close gives back a lock the probe did get.
    const int fd = open(lockPath.c_str(), O_RDONLY);
    if (fd < 0) return false;
    const bool taken = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return taken;
  };
  {
    HeldLock lock;
    ASSERT_EQ(lock.Hold(Disk(), lockPath, kRecordsLock), LockResult::kHeld);
    EXPECT_TRUE(takenByOthers());
  }
  EXPECT_FALSE(takenByOthers());
  EXPECT_TRUE(dir.Names().empty());
}

TEST(RecordFile, LockInAFolderThatCannotBeWrittenIsNone) {
  HeldLock lock;
  EXPECT_EQ(lock.Hold(Disk(), "/no/such/folder/L", kRecordsLock), LockResult::kNoLock);
  EXPECT_FALSE(lock.held());
}

struct FolderCase {
  const char* what;
  std::string folder;  // under the test's folder; "" is the folder itself
  Status expected;
};

TEST(RecordFile, DataFolderMustBeAWritableFolder) {
  TempFolder dir;
  PutBytes(dir.File("plain"), "x");
  ASSERT_EQ(mkdir(dir.File("sub").c_str(), 0755), 0);
  ASSERT_EQ(symlink("sub", dir.File("link").c_str()), 0);
  const FolderCase cases[] = {
      {"a folder", "sub", Status::OK()},
      {"a link to a folder", "link", Status::OK()},
      {"missing", "none", Status::Error(std::strerror(ENOENT))},
      {"a file", "plain", Status::Error(std::strerror(ENOTDIR))},
      {"under a file", "plain/sub", Status::Error(std::strerror(ENOTDIR))},
  };
  for (const FolderCase& c : cases) {
    const Status checked = CheckDataFolder(Disk(), dir.File(c.folder));
    EXPECT_EQ(checked.ok(), c.expected.ok()) << c.what;
    EXPECT_EQ(checked.reason(), c.expected.reason()) << c.what;
  }
  // The current folder is "" (the test runs where it can write).
  EXPECT_EQ(CheckDataFolder(Disk(), "").ok(), access(".", W_OK) == 0);
}

TEST(RecordFile, OnlyTheLinesWantedAreKept) {
  TempFolder dir;
  // 64 MiB of empty lines would be 64 million strings if all were held.
  PutBytes(dir.File("F.TXT"), "a\r\nb\rc\n" + std::string(8 << 20, '\n'));
  EXPECT_EQ(ReadRecordLines(Disk(), dir.path, "F.TXT", 2), (Lines{"a", "b"}));
  EXPECT_EQ(ReadRecordLines(Disk(), dir.path, "F.TXT", 80).size(), 80u);
  EXPECT_EQ(SplitRecordLines("a\nb\nc", 2), (Lines{"a", "b"}));
  EXPECT_EQ(SplitRecordLines("a\nb", 0), Lines{});
}

TEST(RecordFile, LineReaderStopsOnceItHasTheLinesWanted) {
  TempFolder dir;
  PutBytes(dir.File("F.TXT"), "a\r\nb\r\nc\r\n" + std::string(1 << 20, 'x'));
  FaultyStore ops;
  int reads = 0;
  ops.fault = [&reads](std::string_view op, const std::string&) {
    reads += op == "read";
    return Status::OK();
  };
  // The two limits are in bytes and in lines. Only the line limit is met here, and that does not
  // count as a cut.
  RecordLineReader reader(ops, dir.path, "F.TXT", kMaxReadBytes, 2);
  std::string line;
  Lines lines;
  while (reader.Next(&line)) lines.push_back(line);
  EXPECT_EQ(lines, (Lines{"a", "b"}));
  EXPECT_EQ(reads, 1);  // the first piece held both
  EXPECT_FALSE(reader.Cut());
}

TEST(RecordFile, LineReaderReadsNoFurtherThanItsLimitAndSaysSo) {
  TempFolder dir;
  // Lines that meet across the pieces it reads, and the limit within one.
  std::string bytes;
  Lines lines;
  for (int i = 0; bytes.size() < 100'000; ++i) {
    // Lengths run from 1 to 37 and the ends take turns, so lines fall across the read pieces in
    // many ways. No line is empty, as an LF straight after a lone CR would join it into one end.
    lines.push_back(std::string(1 + i % 37, static_cast<char>('a' + i % 26)));
    bytes += lines.back() + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\r" : "\n");
  }
  PutBytes(dir.File("F.TXT"), bytes);
  RecordLineReader whole(Disk(), dir.path, "F.TXT", bytes.size());
  EXPECT_EQ(AllLines(whole), lines);
  EXPECT_FALSE(whole.Cut());

  // The file begins "a\r\nbb\r", so five bytes reach just past "bb", whose own end is not read.
  RecordLineReader cut(Disk(), dir.path, "F.TXT", 5);
  EXPECT_EQ(AllLines(cut), (Lines{"a", "bb"})) << "its first five bytes";
  EXPECT_TRUE(cut.Cut());
  RecordLineReader text("a\nb\nc", 4);
  EXPECT_EQ(AllLines(text), (Lines{"a", "b"}));
  EXPECT_TRUE(text.Cut());
}

TEST(RecordFile, LineReaderSaysWhyAFileGivesNoLines) {
  TempFolder dir;
  ASSERT_EQ(mkfifo(dir.File("PIPE").c_str(), 0600), 0);
  const struct {
    std::string folder, name, reason;
  } cases[] = {{dir.path, "NONE.TXT", std::strerror(ENOENT)},
               {"", dir.path, "not a plain file"},
               {dir.path, "PIPE", "not a plain file"},  // must not block
               {"/dev", "zero", "not a plain file"}};   // must not read for ever
  for (const auto& c : cases) {
    RecordLineReader reader(Disk(), c.folder, c.name);
    EXPECT_EQ(reader.status().reason(), c.reason) << c.name;
    EXPECT_EQ(AllLines(reader), Lines{}) << c.name;
  }
  PutBytes(dir.File("F.TXT"), "");
  EXPECT_TRUE(RecordLineReader(Disk(), dir.path, "F.TXT").status().ok());
}

TEST(RecordFile, LinesOneAtATimeStopWhenTheReaderHasEnough) {
  TempFolder dir;
  PutBytes(dir.File("F.TXT"), "a\r\n\xC2\xA3\rstop\nnever\n" + std::string(1 << 20, '\n'));
  Lines seen;
  ForEachRecordLine(Disk(), dir.path, "F.TXT", [&](std::string_view line) {
    seen.emplace_back(line);
    return line != "stop";
  });
  EXPECT_EQ(seen, (Lines{"a", "\x9C", "stop"}));
  int all = 0;
  // The count is above 0 from the first line on, so this never asks to stop; four lines of text
  // and 1,048,576 empty ones make 1,048,580.
  ForEachRecordLine(Disk(), dir.path, "F.TXT", [&](std::string_view) { return ++all > 0; });
  EXPECT_EQ(all, 4 + (1 << 20));
}

}  // namespace

namespace {

// The child is killed at the sync, when the temporary has been written but not renamed, so no
// destructor runs and the signal handler itself has to remove it. Reaching _exit(0) would fail the
// test, which wants death by SIGTERM.
TEST(RecordFileDeathTest, ASignalWhileWritingLeavesNoTemporary) {
  TempFolder dir;
  PutBytes(dir.File("TICKR4.SAV"), "the day before\r\n");
  EXPECT_EXIT(
      {
        InstallSignalHandlers(nullptr);
        // A signal that ends the program in the middle of writing a file.
        FaultyStore ops;
        ops.fault = [](std::string_view op, const std::string&) {
          if (op == "sync") raise(SIGTERM);
          return Status::OK();
        };
        // The signal ends the process inside: there is no result to look at.
        static_cast<void>(WriteRecordFile(ops, dir.path, "TICKR4.SAV", {"half a day"}));
        _exit(0);
      },
      testing::KilledBySignal(SIGTERM), "");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"TICKR4.SAV"});
  EXPECT_EQ(GetBytes(dir.File("TICKR4.SAV")), "the day before\r\n");
}

// A game that ends by a signal while it holds the lock removes the lock file,
// as it would have; one that ends while it waits leaves the other's file.
TEST(RecordFileDeathTest, ASignalRemovesTheLockFileOnlyOfItsHolder) {
  TempFolder dir;
  EXPECT_EXIT(
      {
        InstallSignalHandlers(nullptr);
        RealStore store;
        HeldLock lock;
        if (lock.Hold(store, dir.File(kLockFile), kRecordsLock) != LockResult::kHeld) _exit(1);
        raise(SIGTERM);
        _exit(0);
      },
      testing::KilledBySignal(SIGTERM), "");
  EXPECT_TRUE(dir.Names().empty());

  // Held by another game (not through this process's lock, whose watch the
  // child would inherit).
  const int held = open(dir.File(kLockFile).c_str(), O_RDONLY | O_CREAT, 0644);
  // The child cannot get past this: its own open of the file is a separate description, and the
  // parent's lock lasts as long as the parent keeps `held` open.
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  EXPECT_EXIT(
      {
        InstallSignalHandlers(nullptr);
        const pid_t waiter = getpid();
        if (fork() == 0) {
          // Gives the waiter a tenth of a second to get into its wait; its id was taken before the
          // fork, as getpid here would name the helper.
          usleep(100000);
          kill(waiter, SIGTERM);
          _exit(0);
        }
        RealStore store;
        HeldLock lock;
        // Waits for ever, until the signal ends the process: no result comes.
        static_cast<void>(lock.Hold(store, dir.File(kLockFile), kRecordsLock));
        _exit(0);
      },
      testing::KilledBySignal(SIGTERM), "");
  // The file is the holder's, so a waiter that dies must not remove it, or a third game could make
  // a new file and lock that at the same time.
  EXPECT_EQ(dir.Names(), std::vector<std::string>{kLockFile});
  close(held);
}

}  // namespace

namespace {

TEST(RecordFile, LinkOfAnotherPlayerInASharedFolderIsNotFollowed) {
  TempFolder dir;
  PutBytes(dir.File("mine"), "my own file\n");
  ASSERT_EQ(symlink(dir.File("mine").c_str(), dir.File("F.TXT").c_str()), 0);
  // Links as another player of a shared folder made them.
  FaultyStore ops;
  // Giving a file to another user needs privileges, so the owner is changed only in what the store
  // reports, and only when the link itself is looked at. The target keeps its true owner, which
  // leaves the link as the one reason to refuse.
  ops.alterInfo = [](const std::string&, bool followLinks, FileInfo* info) {
    if (!followLinks) info->owner += 1;
  };
  EXPECT_EQ(WriteRecordFile(ops, dir.path, "F.TXT", {"table"}).reason(), std::strerror(EACCES));
  EXPECT_EQ(GetBytes(dir.File("mine")), "my own file\n");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"F.TXT", "mine"}));
  // A plain file is replaced whoever made it.
  ASSERT_TRUE(WriteRecordFile(ops, dir.path, "mine", {"table"}).ok());
}

}  // namespace

}  // namespace tickerhouse
