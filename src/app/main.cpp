// Reads the command line, builds the devices and the displays, and plays one
// game. The terminal is given back on every way out.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/exit_status.h"
#include "console/devices.h"
#include "console/plain_mode.h"
#include "console/screen_log.h"
#include "console/signals.h"
#include "console/standard_io.h"
#include "store/file_sink.h"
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
                     std::unique_ptr<FileSink>* file, std::unique_ptr<ScreenLog>* log) {
  std::unique_ptr<WritableFile> opened;
  if (Status status = store.OpenForAppending(path, true, &opened); !status.ok()) {
    return Status::Error("cannot write the screen log " + path + ": " + status.reason());
  }
  *file = std::make_unique<FileSink>(std::move(opened));
  *log = std::make_unique<ScreenLog>(**file, seed, path);
  return (*log)->Fault();
}

int Run(int argc, char** argv) {
  DescriptorSink out(STDOUT_FILENO);
  DescriptorSink err(STDERR_FILENO);
  const CommandLineResult cl = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc),
                                                std::getenv("TICKERHOUSE_DATA_DIR"));
  if (!cl.run) {
    out.Write(cl.out);
    err.Write(cl.err);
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
    err.Write(DataFolderMessage(o, folder.reason()));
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

  std::unique_ptr<FileSink> logFile;
  std::unique_ptr<ScreenLog> log;
  if (!o.screenLog.empty()) {
    if (const Status opened = OpenScreenLog(store, o.screenLog, seed, &logFile, &log);
        !opened.ok()) {
      err.Write("tickerhouse: " + opened.reason() + "\n");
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
      err.Write("tickerhouse: " + opened.reason() + "; playing in plain mode\n");
      plain = true;
    }
  }
  screen = terminal.get();
  keys = terminal.get();
  auto giveBack = [&terminal] {
    if (terminal != nullptr) terminal->Close();
  };
#endif
  PlainDisplay plainDisplay(out, &err);
  DescriptorLineSource in(STDIN_FILENO);
  PlainKeyboard plainKeyboard(in);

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
  StringSink messages;
#ifdef __EMSCRIPTEN__
  TextSink& said = page != nullptr ? static_cast<TextSink&>(err) : messages;
#else
  TextSink& said = messages;
#endif
  GameOutcome outcome;
  try {
    outcome = PlayGame(*g, seed, choice, said);
  } catch (const std::exception& e) {
    giveBack();
    std::fflush(stdout);
    err.Write(messages.text());
    err.Write(std::string("tickerhouse: internal error: ") + e.what() + "; game abandoned\n");
    return kStatusInternalError;
  }
  giveBack();
  // Curses writes through stdout: what it still holds goes out first.
  std::fflush(stdout);
  err.Write(messages.text());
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
