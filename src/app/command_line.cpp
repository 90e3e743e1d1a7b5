/*
 * Turns the program's arguments into a CommandLineResult, and holds the usage and help texts.
 * ParseCommandLine goes through the arguments once, left to right, filling one Options; the first
 * mistake, help request or version request ends the walk with a fresh result that starts no game.
 * Mistakes go through UsageError, which puts the usage below the message. The environment's folder
 * and the clash of --resume with --new are looked at only after the walk, when all options are
 * known.
 */
#include "app/command_line.h"

#include <string_view>

#include "base/version.h"

namespace tickerhouse {

namespace {

// `run` stays false in the new result, so options read before the mistake are dropped. Callers
// pass the bare message: the program's name and the line end are added here.
CommandLineResult UsageError(const std::string& message) {
  CommandLineResult r;
  r.status = kStatusUsage;
  r.err = "tickerhouse: " + message + "\n" + UsageText();
  return r;
}

// Decimal digits only, 0 to 4294967295: no sign, no blanks, no exponent.
bool ParseSeed(std::string_view text, std::uint32_t* seed) {
  // An empty text would pass the loop untouched and count as seed 0, so "--seed=" is refused here.
  if (text.empty()) return false;
  std::uint64_t value = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
    // `value` is at most 4294967295 before this step, so ten times it plus a digit fits easily in
    // 64 bits and cannot wrap.
    value = value * 10 + static_cast<std::uint64_t>(ch - '0');
    // Testing after each digit stops a long text before it can overflow: 4294967295 passes,
    // 4294967296 fails at its last digit. Leading zeros do no harm, so "007" is 7.
    if (value > 0xFFFFFFFFull) return false;
  }
  *seed = static_cast<std::uint32_t>(value);
  // `*seed` is written only on success; a refused text leaves it as it was.
  return true;
}

}  // namespace

// An empty folder shows as ".", so the message still names a place: "cannot use the data folder .:
// " and then the reason.
std::string DataFolderMessage(const Options& options, const std::string& reason) {
  return "tickerhouse: cannot use the data folder " +
         (options.dataDir.empty() ? std::string(".") : options.dataDir) +
         (options.dataDirFromEnvironment ? " (from TICKERHOUSE_DATA_DIR)" : "") + ": " + reason +
         "\n";
}

// The text ends with a line end, which UsageError and HelpText rely on when they join it to
// theirs. A new option must be added here by hand as well as in ParseCommandLine.
std::string UsageText() {
  return "usage: tickerhouse [--seed N] [--data-dir DIR] [--screen-log FILE] [--plain]\n"
         "                   [--no-delay] [--no-color] [--resume | --new] [--computers K]\n"
         "                   [-h | --help] [-V | --version]\n";
}

// The ranges given here are plain text; ParseSeed and the --computers branch enforce them
// separately, so a changed limit must be changed in both places.
std::string HelpText() {
  return "Tickerhouse: a share-trading game for one to six players at one keyboard.\n\n" +
         UsageText() +
         "\n"
         "Options:\n"
         "  --seed N          seed the random generator with N (0 to 4294967295)\n"
         "                    instead of the clock; the same seed and answers replay\n"
         "                    the same game\n"
         "  --data-dir DIR    keep the record files in DIR (default: the folder\n"
         "                    TICKERHOUSE_DATA_DIR names, else the current folder)\n"
         "  --screen-log FILE append every screen shown at a prompt, and each answer,\n"
         "                    to FILE\n"
         "  --plain           plain text on standard output, answers as lines on\n"
         "                    standard input (also when either is not a terminal)\n"
         "  --no-delay        do not pause where the game waits\n"
         "  --no-color, --no-colour\n"
         "                    send no colour attributes to the terminal\n"
         "  --resume          go on with the saved game without asking\n"
         "  --new             start a new game without asking (its first day\n"
         "                    replaces a single save; several are all kept)\n"
         "  --computers K     the last K seats (0 to 6) are computer traders, which type\n"
         "                    their answers as a person would (see Computer traders)\n"
         "  -h, --help        show this help and exit\n"
         "  -V, --version     show the version and exit\n"
         "\n"
         "Computer traders (--computers K):\n"
         "  With 3 players and --computers 2, seat 1 is yours and seats 2 and 3 are\n"
         "  the computers'; with K at least the number of players you watch. You\n"
         "  answer the player count (with K = 6 the computers answer 6), the saved-game\n"
         "  question (with K = 6 the computers start a new game unless --resume is\n"
         "  given), your own name and trades, and, when you have a seat, every RETURN\n"
         "  and the stop question; in a game of computers only they answer those after\n"
         "  a pause, and stop on day 56. A computer types its name, slot and amounts\n"
         "  at a pace you can follow (at once with --no-delay); keys you type meanwhile\n"
         "  are dropped, but F1, Tab and F2 open their pages, and the computer waits.\n"
         "  Computers enter the tables and the book as any player; a game of computers\n"
         "  only enters no record file, and its results screen says so.\n"
         "\n"
         "Files (in the data folder):\n"
         "  TICKR4.TXT        overall high score table\n"
         "  TICKR428.TXT      high score table of games stopped on day 28\n"
         "  TICKR456.TXT      high score table of games stopped on day 56\n"
         "  TICKR4.TK4        the statistics book of all-time records\n"
         "  TICKR4.SAV        the game in progress, saved at the start of every day;\n"
         "                    the next start offers to continue it (a save that\n"
         "                    cannot be read is kept as TICKR4.SAV.bad, the next\n"
         "                    as TICKR4.SAV.bad2, ...)\n"
         "  TICKR4-2.SAV ...  the saves of games that run at once in the folder\n"
         "  TICKR4.SAV.lock   held by the game that runs from that save, while it runs\n"
         "  TICKR4.SAV.idx    a long game's market index, all but its newest days\n"
         "  TICKR4.SAV.result the result of a game that stopped, until it is entered\n"
         "                    (by its records phase, or else by the next start)\n"
         "  TICKR4.JNL        the records' journal, while a records phase commits\n"
         "\n"
         "Environment:\n"
         "  TICKERHOUSE_DATA_DIR\n"
         "                    the data folder when --data-dir is not given (tools/play\n"
         "                    sets it, when unset, to $XDG_DATA_HOME/tickerhouse, else\n"
         "                    ~/.local/share/tickerhouse)\n"
         "  NO_COLOR          when set and not empty, as --no-color\n"
         "  ESCDELAY          milliseconds a lone Esc waits for more keys (default 25)\n"
         "  TERM              the terminal type; one curses cannot use gives plain mode\n"
         "\n"
         "Exit status:\n"
         "  0    the game ended, or the input ended after the records were written\n"
         "  1    the input ended before the records phase; no record file changed\n"
         "  2    a bad option or value, a data folder that cannot be used, or a\n"
         "       screen log that cannot be opened or written at all\n"
         "  3    the screen log could no longer be written during the game\n"
         "  4    a record file could not be saved\n"
         "  70   an internal error of the program\n"
         "  128+n  ended by signal n (130 for Ctrl-C, 131 for Ctrl-\\, 143 for SIGTERM,\n"
         "         129 for SIGHUP)\n";
}

// A repeated option takes its last value. Whichever comes first decides between help and a
// mistake: "--help --bad" prints the help, "--bad --help" the usage error.
CommandLineResult ParseCommandLine(const std::vector<std::string>& args,
                                   const char* dataDirFromEnvironment) {
  CommandLineResult r;
  // Only the return at the very end hands out this result, so a game starts only when every
  // argument was accepted.
  r.run = true;
  Options& o = r.options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::string value;
    bool hasValue = false;
    // "--name=value" is the same as "--name value".
    if (name.rfind("--", 0) == 0) {
      // The first "=" splits, so a value may hold more of them: "--data-dir=a=b" gives "a=b".
      // Single-dash arguments are not split.
      const std::size_t eq = name.find('=');
      if (eq != std::string::npos) {
        value = name.substr(eq + 1);
        name.resize(eq);
        // Kept apart from `value`, so that "--data-dir=" counts as an empty value given and does
        // not swallow the next argument.
        hasValue = true;
      }
    }
    // An option that takes a value must be listed here as well as have its branch below; otherwise
    // its value is refused.
    const bool takesValue =
        name == "--seed" || name == "--data-dir" || name == "--screen-log" || name == "--computers";
    if (takesValue && !hasValue) {
      if (i + 1 >= args.size()) return UsageError("option " + name + " needs a value");
      // The next argument is taken whatever it looks like: "--data-dir --plain" names a folder
      // "--plain". Moving `i` on keeps it from being read again as an option.
      value = args[++i];
    } else if (!takesValue && hasValue) {
      // A name no branch knows ends here too when it has a value, as "--foo=1" does.
      return UsageError("option " + name + " takes no value");
    }

    if (name == "--seed") {
      if (!ParseSeed(value, &o.seed)) {
        return UsageError("bad seed '" + value + "': a whole number from 0 to 4294967295");
      }
      // Needed beside the number, since 0 is itself a seed that can be asked for.
      o.hasSeed = true;
    } else if (name == "--data-dir") {
      // An empty folder would look like no --data-dir at all, and the environment's folder would
      // be taken after the loop.
      if (value.empty()) return UsageError("option --data-dir needs a folder");
      o.dataDir = value;
    } else if (name == "--screen-log") {
      // An empty name stands for no log in Options, so it would be ignored without a word.
      if (value.empty()) return UsageError("option --screen-log needs a file name");
      o.screenLog = value;
    } else if (name == "--computers") {
      // Exactly one character is allowed, so "06" and "10" are refused along with "7" and the
      // empty text.
      if (value.size() != 1 || value[0] < '0' || value[0] > '6') {
        return UsageError("bad number of computers '" + value + "': a whole number from 0 to 6");
      }
      o.computers = value[0] - '0';
    } else if (name == "--plain") {
      o.plain = true;
    } else if (name == "--no-delay") {
      o.noDelay = true;
    } else if (name == "--no-color" || name == "--no-colour") {
      o.noColour = true;
    } else if (name == "--resume") {
      o.resume = true;
    } else if (name == "--new") {
      o.newGame = true;
    } else if (name == "-h" || name == "--help") {
      // A fresh result has `run` false and kStatusDone, so help exits with 0 and earlier options
      // have no effect.
      CommandLineResult help;
      help.out = HelpText();
      return help;
    } else if (name == "-V" || name == "--version") {
      CommandLineResult version;
      version.out = std::string("tickerhouse ") + kVersionText + "\n";
      return version;
    } else if (!name.empty() && name[0] == '-') {
      // A lone "-" or "--" ends here as well; neither has a special meaning.
      return UsageError("unknown option '" + name + "'");
    } else {
      return UsageError("unexpected argument '" + name + "'");
    }
  }
  // Checked after the loop, so the order of the two options does not matter.
  if (o.resume && o.newGame) return UsageError("--resume and --new cannot be used together");
  // --data-dir outweighs the environment, and a variable set to nothing counts as unset.
  if (o.dataDir.empty() && dataDirFromEnvironment != nullptr && dataDirFromEnvironment[0] != '\0') {
    o.dataDir = dataDirFromEnvironment;
    o.dataDirFromEnvironment = true;
  }
  return r;
}

}  // namespace tickerhouse
