/*
 * Checks what ParseCommandLine makes of a list of arguments: settings to run with, a usage error,
 * or a text to print and stop. The result's run flag tells the first from the others; status, out
 * and err then say how the program should end. The tests also cover the data folder taken from the
 * environment, the message when it cannot be used, and the version's two forms.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/number_text.h"
#include "base/version.h"

namespace tickerhouse {

namespace {

// Arguments that must be accepted, with the complete options they should give; whatever a case
// does not set is expected at its default.
struct RunCase {
  std::vector<std::string> args;
  Options expected;
};

// Starts from default options and applies the case's changes. It takes a plain function pointer,
// so the lambdas passed in cannot capture anything.
Options With(void (*set)(Options&)) {
  Options o;
  set(o);
  return o;
}

// A repeated option takes its last value, so seeds 1 then 2 give 2. Seed 0 still sets hasSeed,
// which tells a chosen zero from no seed at all, and "007" reads as 7.
TEST(CommandLine, GoodLinesGiveTheirSettings) {
  const RunCase cases[] = {
      {{}, Options{}},
      {{"--seed", "7"}, With([](Options& o) { o.hasSeed = true, o.seed = 7; })},
      {{"--seed", "0"}, With([](Options& o) { o.hasSeed = true, o.seed = 0; })},
      {{"--seed=4294967295"}, With([](Options& o) { o.hasSeed = true, o.seed = 4294967295u; })},
      {{"--seed", "007"}, With([](Options& o) { o.hasSeed = true, o.seed = 7; })},
      {{"--data-dir", "/tmp/x y"}, With([](Options& o) { o.dataDir = "/tmp/x y"; })},
      {{"--screen-log", "LOG"}, With([](Options& o) { o.screenLog = "LOG"; })},
      {{"--plain", "--no-delay"}, With([](Options& o) { o.plain = true, o.noDelay = true; })},
      {{"--no-color"}, With([](Options& o) { o.noColour = true; })},
      {{"--no-colour"}, With([](Options& o) { o.noColour = true; })},
      {{"--resume"}, With([](Options& o) { o.resume = true; })},
      {{"--new"}, With([](Options& o) { o.newGame = true; })},
      {{"--seed", "1", "--seed", "2"}, With([](Options& o) { o.hasSeed = true, o.seed = 2; })},
      {{"--computers", "0"}, Options{}},
      {{"--computers", "6"}, With([](Options& o) { o.computers = 6; })},
      {{"--computers=2"}, With([](Options& o) { o.computers = 2; })},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const CommandLineResult r = ParseCommandLine(c.args);
    ASSERT_TRUE(r.run) << r.err;
    EXPECT_EQ(r.err, "");
    // Compared field by field, so a new option needs its own line here or a wrong value would go
    // unnoticed.
    EXPECT_EQ(r.options.hasSeed, c.expected.hasSeed);
    EXPECT_EQ(r.options.seed, c.expected.seed);
    EXPECT_EQ(r.options.dataDir, c.expected.dataDir);
    EXPECT_EQ(r.options.screenLog, c.expected.screenLog);
    EXPECT_EQ(r.options.plain, c.expected.plain);
    EXPECT_EQ(r.options.noDelay, c.expected.noDelay);
    EXPECT_EQ(r.options.noColour, c.expected.noColour);
    EXPECT_EQ(r.options.resume, c.expected.resume);
    EXPECT_EQ(r.options.newGame, c.expected.newGame);
    EXPECT_EQ(r.options.computers, c.expected.computers);
  }
}

TEST(CommandLine, TheEnvironmentNamesTheDataFolderUnlessTheLineDoes) {
  struct Case {
    std::vector<std::string> args;
    // Null means the variable is not set; an empty string means set but empty. Both leave dataDir
    // empty, and the message then calls the folder ".".
    const char* environment;
    std::string dataDir;
    std::string message;  // when the folder cannot be used
  };
  const Case cases[] = {
      {{},
       "/srv/th",
       "/srv/th",
       "tickerhouse: cannot use the data folder /srv/th (from TICKERHOUSE_DATA_DIR): gone\n"},
      {{"--data-dir", "here"},
       "/srv/th",
       "here",
       "tickerhouse: cannot use the data folder here: gone\n"},
      {{"--data-dir=here"},
       "/srv/th",
       "here",
       "tickerhouse: cannot use the data folder here: gone\n"},
      // set but empty: the current folder
      {{}, "", "", "tickerhouse: cannot use the data folder .: gone\n"},
      {{}, nullptr, "", "tickerhouse: cannot use the data folder .: gone\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const CommandLineResult r = ParseCommandLine(c.args, c.environment);
    ASSERT_TRUE(r.run) << r.err;
    EXPECT_EQ(r.options.dataDir, c.dataDir);
    // The message gets just the options and the reason, so parsing must leave in the options
    // whether the folder came from the environment: only then is the variable named.
    EXPECT_EQ(DataFolderMessage(r.options, "gone"), c.message);
  }
}

// The seed must be bare digits within 32 bits: 4294967296 is one past the largest. Computers go
// from 0 to 6 with no leading zero, so "02" fails where the seed "007" passes. Asking for both a
// resumed and a new game is refused in either order.
TEST(CommandLine, BadLinesAreUsageErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {"--seed", "x"},
      {"--seed", "99999999999"},
      {"--seed", "4294967296"},
      {"--seed", "-1"},
      {"--seed", "+1"},
      {"--seed", "1.5"},
      {"--seed", ""},
      {"--seed", " 7"},
      {"--seed"},
      {"--data-dir"},
      {"--screen-log"},
      {"--bogus"},
      {"-x"},
      {"seven"},
      {"--plain=yes"},
      {"--resume", "--new"},
      {"--new", "--resume"},
      {"--data-dir="},
      {"--computers"},
      {"--computers", "7"},
      {"--computers", "-1"},
      {"--computers", "02"},
      {"--computers", "x"},
      {"--computers="},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    const CommandLineResult r = ParseCommandLine(args);
    EXPECT_FALSE(r.run);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // One line saying what is wrong, then the usage.
    ASSERT_EQ(r.err.rfind("tickerhouse: ", 0), 0u) << r.err;
    // Cut just after the first line break, so a second line of explanation would fail the
    // comparison with the usage.
    const std::string rest = r.err.substr(r.err.find('\n') + 1);
    EXPECT_EQ(rest, UsageText());
  }
}

TEST(CommandLine, HelpAndVersionPrintAndSucceed) {
  for (const char* flag : {"-h", "--help"}) {
    // Another option comes first, to show that help still wins over running and goes to out, with
    // status 0.
    const CommandLineResult r = ParseCommandLine({"--plain", flag});
    EXPECT_FALSE(r.run);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // Looks only for the presence of these items, so the help can be reordered or reworded around
    // them; a renamed option or file must be changed here as well.
    for (const char* item :
         {"--seed N",       "--data-dir DIR", "--screen-log FILE", "--plain",      "--no-delay",
          "--no-color",     "--no-colour",    "--resume",          "--new",        "--computers K",
          "--version",      "TICKR4.TXT",     "TICKR428.TXT",      "TICKR456.TXT", "TICKR4.TK4",
          "TICKR4.SAV",     "NO_COLOR",       "ESCDELAY",          "TERM",         "128+n",
          "131 for Ctrl-\\"}) {
      EXPECT_NE(r.out.find(item), std::string::npos) << item;
    }
  }
  for (const char* flag : {"-V", "--version"}) {
    const CommandLineResult r = ParseCommandLine({flag});
    EXPECT_FALSE(r.run);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string("tickerhouse ") + kVersionText + "\n");
  }
}

// The title prints the version as a number: it must read as the text form.
TEST(CommandLine, VersionNumberReadsAsTheVersionText) {
  // The expected text begins with a blank because NumberText puts one before this number.
  EXPECT_EQ(NumberText(kVersion), std::string(" ") + kVersionText);
}

}  // namespace

}  // namespace tickerhouse
