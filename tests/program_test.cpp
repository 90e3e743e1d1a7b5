// The built program, run as a player's shell would run it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "base/version.h"
#include "support/temp_folder.h"

namespace tickerhouse {

namespace {

// Runs the built binary through the shell and checks what a user would see: its exit status, its
// two output streams and the files it leaves. Start writes the input file, runs one command line
// in the fixture's temporary folder and reads the captured streams back into a RunResult. Runs
// started by one test share that folder, so saves and logs carry over between them while the
// captured streams are replaced. Matches and Section cut facts out of hand-written texts, so that
// the help, the man page and the README can be compared as sets.
struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the program in a fresh folder with `input` on standard input.
class ProgramTest : public testing::Test {
 protected:
  // `environment` goes before the program, as "NAME=value ..." (or shell
  // commands that end in ";", such as limits and traps).
  RunResult Start(const std::string& args, const std::string& input,
                  const std::string& environment = "") {
    PutBytes(dir_.File("input"), input);
    // The shell enters the folder first, so relative paths in `args` and the redirected files land
    // there. The unset keeps the tester's own setting out of the run, and it has to come before
    // `environment`, which may set the variable again.
    const std::string command = "cd '" + dir_.path + "' && unset TICKERHOUSE_DATA_DIR && " +
                                environment + " '" TICKERHOUSE_BINARY "' " + args +
                                " <input >out 2>err";
    const int raw = std::system(command.c_str());
    RunResult r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = GetBytes(dir_.File("out"));
    r.err = GetBytes(dir_.File("err"));
    return r;
  }

  bool OnlyRunFiles() {
    for (const std::string& name : dir_.Names()) {
      if (name != "input" && name != "out" && name != "err" && name != "LOG") return false;
    }
    return true;
  }

  TempFolder dir_;
};

TEST_F(ProgramTest, InputEndingBeforeTheRecordsAbandonsTheGame) {
  const char* inputs[] = {"", "2\n", "2\nAnn\n", "2\r\nAnn"};
  for (const char* input : inputs) {
    SCOPED_TRACE(testing::PrintToString(input));
    const RunResult r = Start("--seed 7 --plain --no-delay --screen-log LOG", input);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tickerhouse: input ended; game abandoned, records unchanged\n");
    EXPECT_NE(r.out.find("How many players (1-6):"), std::string::npos);
    const std::string log = GetBytes(dir_.File("LOG"));
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(log.rfind("tickerhouse screen log, seed 7\n@ 1 13 24 7\n", 0), 0u);
    EXPECT_TRUE(OnlyRunFiles()) << "an abandoned game wrote a file";
  }
}

// The input is empty, so an argument that was accepted would let the game begin and end with
// status 1; status 2 with nothing on standard output shows that it was refused before that.
TEST_F(ProgramTest, UsageErrorsExitWithTwo) {
  for (const char* args :
       {"--seed x", "--seed 99999999999", "--seed -1", "--bogus", "--seed", "--resume --new"}) {
    SCOPED_TRACE(args);
    const RunResult r = Start(args, "");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("usage: tickerhouse"), std::string::npos);
  }
}

TEST_F(ProgramTest, HelpAndVersionExitWithZero) {
  const RunResult help = Start("--help", "");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--screen-log FILE"), std::string::npos);
  EXPECT_NE(help.out.find("TICKERHOUSE_DATA_DIR"), std::string::npos);
  EXPECT_EQ(help.err, "");
  const RunResult version = Start("-V", "");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("tickerhouse ") + kVersionText + "\n");
}

// The man page is written by hand; its heading must name the version the
// program gives.
TEST_F(ProgramTest, ManPageNamesTheProgramsVersion) {
  const std::string page = GetBytes(TICKERHOUSE_SOURCE_DIR "/doc/tickerhouse.6");
  const std::string heading = page.substr(0, page.find('\n'));
  const std::string out = Start("--version", "").out;
  ASSERT_TRUE(out.starts_with("tickerhouse ")) << out;
  // Drops the 12 characters of "tickerhouse " and the final newline: an output of 16 characters
  // such as "tickerhouse 1.2\n" leaves 16 - 13 = 3, the "1.2".
  const std::string version = out.substr(12, out.size() - 13);
  EXPECT_NE(heading.find("\"Tickerhouse " + version + "\""), std::string::npos)
      << heading << " / " << version;
}

// The words of `text` that match `pattern` (its first group when it has one).
std::set<std::string> Matches(const std::string& text, const char* pattern) {
  std::set<std::string> found;
  const std::regex re(pattern);
  for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it) {
    found.insert((*it)[it->size() > 1 ? 1 : 0].str());
  }
  return found;
}

// The part of `text` from the line that starts with `from` up to the next
// line that starts with `to` (or the end).
std::string Section(const std::string& text, const std::string& from, const std::string& to) {
  // The newline in front ties the match to a line start and stays in the result, which patterns
  // that begin with \n rely on. A section on the very first line is not found.
  const std::size_t start = text.find("\n" + from);
  if (start == std::string::npos) return "";
  // With `to` as a newline this looks for two in a row, so the section ends at the first blank
  // line.
  const std::size_t stop = text.find("\n" + to, start + 1);
  return text.substr(start, stop == std::string::npos ? std::string::npos : stop - start);
}

// --help, the man page and the README are written by hand: they must name
// the same options, files and exit statuses.
TEST_F(ProgramTest, HelpManPageAndReadmeAgree) {
  const std::string help = Start("--help", "").out;
  std::string man = GetBytes(TICKERHOUSE_SOURCE_DIR "/doc/tickerhouse.6");
  // The man page writes the hyphen of an option as \-; only the backslash goes, so "\-\-seed"
  // becomes "--seed" and can be matched like the help.
  for (std::size_t at = 0; (at = man.find("\\-", at)) != std::string::npos;) man.erase(at, 1);
  const std::string readme = GetBytes(TICKERHOUSE_SOURCE_DIR "/README.md");
  ASSERT_FALSE(help.empty());
  ASSERT_FALSE(man.empty());
  ASSERT_FALSE(readme.empty());

  // An option has to start the text or follow a space or one of the listed marks, so
  // "[--new|--plain]" gives two options and the hyphen in "man-page" gives none. The group leaves
  // the mark out.
  const char* kOption = R"((?:^|[\s\[|,(`])(--?[a-zA-Z][a-z-]*))";
  const std::set<std::string> options = Matches(help, kOption);
  EXPECT_EQ(options, Matches(Section(man, ".SH SYNOPSIS", ".SH DESCRIPTION") +
                                 Section(man, ".SH OPTIONS", ".SH FILES"),
                             kOption));
  for (const std::string& option : options) {
    EXPECT_NE(readme.find(option), std::string::npos) << option << " is not in the README";
  }

  // The last character has to be a letter or digit, so a name that ends a sentence, as in
  // "TICKR4.SAV.", is found without the full stop.
  const char* kFile = R"(TICKR4[A-Za-z0-9.-]*[A-Za-z0-9])";
  const std::set<std::string> files = Matches(help, kFile);
  EXPECT_EQ(files, Matches(Section(man, ".SH FILES", ".SH ENVIRONMENT"), kFile));
  for (const std::string& file : Matches(readme, kFile)) {
    EXPECT_TRUE(files.contains(file)) << file << " of the README is not in --help";
  }
  for (const std::string& file : files) {
    EXPECT_NE(readme.find(file), std::string::npos) << file << " is not in the README";
  }

  const std::set<std::string> statuses =
      Matches(Section(help, "Exit status:", "\n"), R"(\n  (\d+) )");
  EXPECT_EQ(statuses, (std::set<std::string>{"0", "1", "2", "3", "4", "70"}));
  EXPECT_EQ(statuses, Matches(Section(man, ".SH EXIT STATUS", ".SH"), R"(\n\.B (\d+)\n)"));
  const std::string readmeStatus = Section(readme, "Exit status:", "\n");
  // In the README the statuses stand in running text, each after a colon or semicolon. The
  // lookahead passes over a number that is followed by a plus, as in "; 128 + 2".
  EXPECT_EQ(statuses, Matches(readmeStatus, R"((?:: |; )(\d+) (?!\+))"));
}

// The game saves at the start of day 1, so the save shows where the data
// folder is.
TEST_F(ProgramTest, TheDataFolderComesFromTheEnvironmentUnlessGiven) {
  struct Case {
    const char* args;
    const char* environment;
    const char* saveIn;
  };
  // The option wins over the variable, and a variable that is set but empty counts as unset, which
  // means the current folder.
  const Case cases[] = {
      {"", "TICKERHOUSE_DATA_DIR=env", "env"},
      {"--data-dir given", "TICKERHOUSE_DATA_DIR=env", "given"},
      {"", "TICKERHOUSE_DATA_DIR=", "."},
      {"", "", "."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.environment) + " " + c.args);
    for (const char* folder : {"env", "given"}) {
      // Both folders are emptied and made anew, since a save left by the last case would be taken
      // for this one's, and a data folder that is missing is refused.
      std::filesystem::remove_all(dir_.File(folder));
      std::filesystem::create_directory(dir_.File(folder));
    }
    std::filesystem::remove(dir_.File("TICKR4.SAV"));
    const RunResult r =
        Start(std::string("--seed 7 --plain --no-delay ") + c.args, "2\nAnn\nBob\n", c.environment);
    EXPECT_EQ(r.status, 1) << r.err;
    for (const char* folder : {".", "env", "given"}) {
      EXPECT_EQ(Exists(dir_.File(std::string(folder) + "/TICKR4.SAV")),
                std::string(folder) == c.saveIn)
          << folder;
    }
  }
}

TEST_F(ProgramTest, EachRunAppendsToTheScreenLogAfterItsHeader) {
  const RunResult first = Start("--seed 7 --plain --no-delay --screen-log LOG", "2\nAnn\n");
  const std::string one = GetBytes(dir_.File("LOG"));
  const RunResult second = Start("--seed 8 --plain --no-delay --screen-log LOG", "1\n");
  EXPECT_EQ(first.status, 1);
  EXPECT_EQ(second.status, 1);
  const std::string both = GetBytes(dir_.File("LOG"));
  ASSERT_EQ(both.rfind(one, 0), 0u) << "the first run's log was not kept whole";
  const std::string added = both.substr(one.size());
  EXPECT_EQ(one.rfind("tickerhouse screen log, seed 7\n@ 1 ", 0), 0u);
  EXPECT_EQ(added.rfind("tickerhouse screen log, seed 8\n@ 1 ", 0), 0u);
  EXPECT_NE(one.find("> Ann\n"), std::string::npos);
  EXPECT_NE(added.find("> 1\n"), std::string::npos);
}

// Empty slots are written black on black: a player sees nothing there, and
// neither does plain output (the screen log keeps their glyphs).
TEST_F(ProgramTest, PlainOutputShowsNoLineForAnEmptySlot) {
  const RunResult r = Start("--seed 7 --plain --no-delay", "2\nAnn\nBob\n");
  const std::size_t floor = r.out.rfind("Trading floor:");
  ASSERT_NE(floor, std::string::npos) << r.out;
  std::vector<std::string> rows;
  std::size_t start = floor;
  // Row 0 is the floor heading, so slot n stands in row n + 1; text after the last newline is not
  // taken.
  for (std::size_t end; (end = r.out.find('\n', start)) != std::string::npos; start = end + 1)
    rows.push_back(r.out.substr(start, end - start));
  ASSERT_GE(rows.size(), 14u);
  EXPECT_EQ(rows[2].substr(0, 20), " 1 . Cowey Oil Compa");
  EXPECT_EQ(rows[5].substr(0, 5), " 4 . ");
  for (int slot = 5; slot <= 8; ++slot) EXPECT_EQ(rows[slot + 1], "") << "slot " << slot;
  EXPECT_EQ(rows[12], "Ann                        0    0    0    0    X    X    X    X");
}

TEST_F(ProgramTest, AScreenLogThatCannotBeWrittenIsRefused) {
  const RunResult r = Start("--plain --screen-log no-such-folder/LOG", "");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("no-such-folder/LOG"), std::string::npos);
}

TEST_F(ProgramTest, AScreenLogThatTakesNothingIsRefusedBeforeTheTitle) {
  // /dev/full can be opened but fails each write with ENOSPC, so the program must have tried a
  // write, not just an open, before it shows the title.
  const RunResult r = Start("--plain --screen-log /dev/full", "1\nAnn\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "tickerhouse: the screen log /dev/full could not be written: " +
                       std::string(std::strerror(ENOSPC)) + "\n");
}

// The log stops taking bytes after a few screens (a file size limit, as a
// full disk would): the game stops at that answer with status 3.
TEST_F(ProgramTest, AScreenLogThatFailsDuringTheGameStopsIt) {
  // Ignoring XFSZ, which the program inherits from the shell, turns a write past the limit into an
  // EFBIG error; otherwise the signal would end the process. The limit holds for each file on its
  // own, so the smaller save still fits.
  const RunResult r = Start("--seed 7 --plain --no-delay --screen-log LOG",
                            "1\nAnn\n0\n0\n0\n0\n0\n0\n", "trap '' XFSZ; ulimit -f 60; ");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "tickerhouse: the screen log LOG could not be written: " +
                       std::string(std::strerror(EFBIG)) + "; game stopped, records unchanged\n");
  EXPECT_TRUE(Exists(dir_.File("TICKR4.SAV"))) << "the day's save stays";
}

TEST_F(ProgramTest, ADataFolderThatCannotBeUsedStopsBeforeTheTitle) {
  struct Case {
    const char* folder;
    int error;
    bool fromEnvironment;  // TICKERHOUSE_DATA_DIR, which the message names
  };
  // `input` is the plain file Start has just written, so using it, or a path below it, as a folder
  // gives ENOTDIR. The last two cases take the folder from the variable, which adds its name to
  // the message.
  for (const Case& c : {Case{"missing", ENOENT, false}, Case{"input", ENOTDIR, false},
                        Case{"input/sub", ENOTDIR, false}, Case{"/nope", ENOENT, true},
                        Case{"input", ENOTDIR, true}}) {
    SCOPED_TRACE(c.folder);
    const RunResult r =
        c.fromEnvironment
            ? Start("--plain", "1\nAnn\n", std::string("TICKERHOUSE_DATA_DIR=") + c.folder)
            : Start(std::string("--plain --data-dir ") + c.folder, "1\nAnn\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, std::string("tickerhouse: cannot use the data folder ") + c.folder +
                         (c.fromEnvironment ? " (from TICKERHOUSE_DATA_DIR)" : "") + ": " +
                         std::strerror(c.error) + "\n");
  }
}

}  // namespace

}  // namespace tickerhouse
