// The built program, run as a player's shell would run it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the program in a fresh folder with `input` on standard input.
class ProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        fs::temp_directory_path() / ("tickerhouse-program-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // `shell` runs first, in the same shell (limits, traps).
  RunResult Start(const std::string& args, const std::string& input,
                  const std::string& shell = "") {
    std::ofstream(dir_ / "input", std::ios::binary) << input;
    const std::string command = "cd '" + dir_.string() + "' && " + shell + "'" TICKERHOUSE_BINARY
                                "' " + args + " <input >out 2>err";
    const int raw = std::system(command.c_str());
    RunResult r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadWhole(dir_ / "out");
    r.err = ReadWhole(dir_ / "err");
    return r;
  }

  bool OnlyRunFiles() {
    for (const auto& entry : fs::directory_iterator(dir_)) {
      const std::string name = entry.path().filename().string();
      if (name != "input" && name != "out" && name != "err" && name != "LOG") return false;
    }
    return true;
  }

  fs::path dir_;
};

TEST_F(ProgramTest, InputEndingBeforeTheRecordsAbandonsTheGame) {
  const char* inputs[] = {"", "2\n", "2\nAnn\n", "2\r\nAnn"};
  for (const char* input : inputs) {
    SCOPED_TRACE(testing::PrintToString(input));
    const RunResult r = Start("--seed 7 --plain --no-delay --screen-log LOG", input);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tickerhouse: input ended; game abandoned, records unchanged\n");
    EXPECT_NE(r.out.find("How many players (1-6):"), std::string::npos);
    const std::string log = ReadWhole(dir_ / "LOG");
    EXPECT_EQ(log.rfind("tickerhouse screen log, seed 7\n@ 1 13 24 7\n", 0), 0u);
    EXPECT_TRUE(OnlyRunFiles()) << "an abandoned game wrote a file";
  }
}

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
  EXPECT_EQ(help.err, "");
  const RunResult version = Start("-V", "");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "tickerhouse 4.12\n");
}

TEST_F(ProgramTest, AScreenLogThatCannotBeWrittenIsRefused) {
  const RunResult r = Start("--plain --screen-log no-such-folder/LOG", "");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("no-such-folder/LOG"), std::string::npos);
}

TEST_F(ProgramTest, AScreenLogThatTakesNothingIsRefusedBeforeTheTitle) {
  const RunResult r = Start("--plain --screen-log /dev/full", "1\nAnn\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "tickerhouse: the screen log /dev/full could not be written: " +
                       std::string(std::strerror(ENOSPC)) + "\n");
}

// The log stops taking bytes after a few screens (a file size limit, as a
// full disk would): the game stops at that answer with status 3.
TEST_F(ProgramTest, AScreenLogThatFailsDuringTheGameStopsIt) {
  const RunResult r = Start("--seed 7 --plain --no-delay --screen-log LOG",
                            "1\nAnn\n0\n0\n0\n0\n0\n0\n", "trap '' XFSZ; ulimit -f 60; ");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "tickerhouse: the screen log LOG could not be written: " +
                       std::string(std::strerror(EFBIG)) + "; game stopped, records unchanged\n");
  EXPECT_TRUE(fs::exists(dir_ / "TICKR4.SAV")) << "the day's save stays";
}

TEST_F(ProgramTest, ADataFolderThatCannotBeUsedStopsBeforeTheTitle) {
  struct Case {
    const char* folder;
    int error;
  };
  for (const Case& c : {Case{"missing", ENOENT}, Case{"input", ENOTDIR},
                        Case{"input/sub", ENOTDIR}}) {
    SCOPED_TRACE(c.folder);
    const RunResult r = Start(std::string("--plain --data-dir ") + c.folder, "1\nAnn\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, std::string("tickerhouse: cannot use the data folder ") + c.folder + ": " +
                         std::strerror(c.error) + "\n");
  }
}

}  // namespace
