// Reads the command line, builds the devices and the displays, and plays one
// game. The terminal is given back on every way out.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/exit_status.h"
#include "console/devices.h"
#include "console/plain_mode.h"
#include "console/screen_log.h"
#include "console/signals.h"
#include "store/file_stream.h"
#include "store/real_store.h"
#include "store/record_file.h"
#ifdef __EMSCRIPTEN__
#include "console/web_page.h"
#else
#include "console/terminal.h"
#endif
#include "flow/game_in_play.h"
#include "flow/play.h"
#include "traders/trader_keyboard.h"

namespace tickerhouse {
namespace {

// Opens the screen log at `path` and writes its header. Each run appends,
// after its own header: a game continued with --resume keeps its earlier
// days in the one file (a pipe or a device is written to as it stands). A
// log that cannot be opened, or takes not even its first line (/dev/full),
// is refused before the game starts.
Status OpenScreenLog(Store& store, const std::string& path, std::uint32_t seed,
                     std::unique_ptr<FileStream>* file, std::unique_ptr<ScreenLog>* log) {
  std::unique_ptr<WritableFile> opened;
  if (Status status = store.OpenForAppending(path, true, &opened); !status.ok()) {
    return Status::Error("cannot write the screen log " + path + ": " + status.reason());
  }
  *file = std::make_unique<FileStream>(std::move(opened));
  *log = std::make_unique<ScreenLog>(**file, seed, path);
  return (*log)->Fault();
}

int Run(int argc, char** argv) {
  const CommandLineResult cl = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc),
                                                std::getenv("TICKERHOUSE_DATA_DIR"));
  if (!cl.run) {
    std::fputs(cl.out.c_str(), stdout);
    std::fputs(cl.err.c_str(), stderr);
    return cl.status;
  }
  const Options& o = cl.options;

  // Every file of the game goes through this one store.
#ifdef __EMSCRIPTEN__
  WebStore store;
#else
  RealStore store;
#endif
  // A mistyped folder must not cost a whole game: it is refused at once.
  if (const Status folder = CheckDataFolder(store, o.dataDir); !folder.ok()) {
    std::fputs(DataFolderMessage(o, folder.reason()).c_str(), stderr);
    return kStatusUsage;
  }

#ifdef __EMSCRIPTEN__
  WebClock clock;
#else
  SystemClock clock;
#endif
  SystemCalendar calendar;
  const std::uint32_t seed =
      o.hasSeed ? o.seed : static_cast<std::uint32_t>(std::floor(clock.Seconds() * 1000));
  MersenneRandom random(seed);

  std::unique_ptr<FileStream> logFile;
  std::unique_ptr<ScreenLog> log;
  if (!o.screenLog.empty()) {
    if (const Status opened = OpenScreenLog(store, o.screenLog, seed, &logFile, &log);
        !opened.ok()) {
      std::fprintf(stderr, "tickerhouse: %s\n", opened.reason().c_str());
      return kStatusUsage;
    }
  }

  Display* screen = nullptr;
  Keyboard* keys = nullptr;
#ifdef __EMSCRIPTEN__
  // In a browser page the page is the screen and the keyboard; under Node
  // the game plays in plain mode on the machine's files.
  InstallSignalHandlers(nullptr);
  const std::unique_ptr<WebPage> page = WebPage::Open();
  const bool plain = page == nullptr;
  screen = page.get();
  keys = page.get();
  auto giveBack = [] { SyncWebFiles(); };
#else
  // Before curses starts, so that it keeps these handlers rather than its own.
  InstallSignalHandlers(&RestoreTerminalFromSignal);

  std::unique_ptr<Terminal> terminal;
  bool plain = o.plain || !isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO);
  if (!plain) {
    if (const Status opened = Terminal::Open(o.noColour, &terminal); !opened.ok()) {
      std::fprintf(stderr, "tickerhouse: %s; playing in plain mode\n", opened.reason().c_str());
      plain = true;
    }
  }
  screen = terminal.get();
  keys = terminal.get();
  auto giveBack = [&terminal] {
    if (terminal != nullptr) terminal->Close();
  };
#endif
  PlainDisplay plainDisplay(std::cout, &std::cerr);
  PlainKeyboard plainKeyboard(std::cin);

  auto g = std::make_unique<GameInPlay>();
  Console& con = g->console;
  con.clock = &clock;
  con.calendar = &calendar;
  con.random = &random;
  con.noDelay = o.noDelay;
  con.keyboard = plain ? &plainKeyboard : keys;
  con.displays.push_back(plain ? &plainDisplay : screen);
  if (log != nullptr) con.displays.push_back(log.get());
  g->dataDir = o.dataDir;
  g->store = &store;
  // Computer traders are more hands at the keyboard: they read the screens
  // and type their answers between the person's.
  std::unique_ptr<TraderKeyboard> traders;
  if (o.computers > 0) {
    traders =
        std::make_unique<TraderKeyboard>(*con.keyboard, clock, g->seed, o.computers, o.noDelay);
    con.keyboard = traders.get();
    con.displays.push_back(traders.get());
    g->computerSeats = o.computers;
  }

  const ResumeChoice choice = o.resume    ? ResumeChoice::kResume
                              : o.newGame ? ResumeChoice::kNew
                                          : ResumeChoice::kAsk;
  // Messages wait until the terminal is given back, or curses would hide them;
  // a page shows each on its bar at once.
  std::ostringstream messages;
#ifdef __EMSCRIPTEN__
  std::ostream& said = page != nullptr ? std::cerr : messages;
#else
  std::ostream& said = messages;
#endif
  GameOutcome outcome;
  try {
    outcome = PlayGame(*g, seed, choice, said);
  } catch (const std::exception& e) {
    giveBack();
    std::cerr << messages.str();
    std::fprintf(stderr, "tickerhouse: internal error: %s; game abandoned\n", e.what());
    return kStatusInternalError;
  }
  giveBack();
  std::cout.flush();
  std::cerr << messages.str();
  return ExitStatus(outcome);
}

}  // namespace
}  // namespace tickerhouse

int main(int argc, char** argv) {
  using namespace tickerhouse;
  // Everything of the game is gone once Run returns (its locks released).
  const int status = Run(argc, argv);
#ifdef __EMSCRIPTEN__
  // Once a key read or a pause has given the page (or Node) its turn, main
  // is no longer the loader's call, and only exit() carries the status out.
  std::exit(status);
#endif
  return status;
}
