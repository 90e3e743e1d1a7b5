// The command line: options in, either a run's settings or a text to print
// and a status to exit with. Pure: it touches no file and no stream.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/exit_status.h"

namespace tickerhouse {

struct Options {
  bool hasSeed = false;
  std::uint32_t seed = 0;
  std::string dataDir;                  // "" is the current directory
  bool dataDirFromEnvironment = false;  // named by TICKERHOUSE_DATA_DIR
  std::string screenLog;                // "" writes no screen log
  bool plain = false;
  bool noDelay = false;
  bool noColour = false;
  bool resume = false;   // go on with the saved game without asking
  bool newGame = false;  // start afresh without asking
  int computers = 0;     // the last seats, typed by computer traders (0 to 6)
};

struct CommandLineResult {
  bool run = false;  // false: print `out` and `err`, then exit with `status`
  int status = kStatusDone;
  std::string out;  // for standard output (help, version)
  std::string err;  // for standard error (a usage error)
  Options options;
};

// `args` are the arguments after the program name. Without --data-dir, the
// data folder is `dataDirFromEnvironment` (TICKERHOUSE_DATA_DIR) when that
// is set and not empty.
CommandLineResult ParseCommandLine(const std::vector<std::string>& args,
                                   const char* dataDirFromEnvironment = nullptr);

// The message for a data folder that cannot be used, with `reason`; it
// names TICKERHOUSE_DATA_DIR when the folder came from there, so a stale
// setting is found.
std::string DataFolderMessage(const Options& options, const std::string& reason);

// The one-paragraph usage, and the whole help text.
std::string UsageText();
std::string HelpText();

}  // namespace tickerhouse
