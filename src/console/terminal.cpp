#include "console/terminal.h"

#define NCURSES_WIDECHAR 1
#include <langinfo.h>
#include <ncursesw/curses.h>
#include <ncursesw/term.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/cp437.h"

namespace tickerhouse {

namespace {

// What a signal handler needs to give the terminal back: the modes from
// before curses took it over and the terminfo strings that undo curses'
// settings. Filled once the terminal is open; the handler only reads them.
termios gSavedModes;
char gResetStrings[512];
std::size_t gResetLength = 0;
volatile std::sig_atomic_t gTerminalOpen = 0;
// What gives the window title back, while the game's title stands.
char gTitleRestore[256];
std::size_t gTitleRestoreLength = 0;
volatile std::sig_atomic_t gTitleShown = 0;

// The curses colour of each of the 8 dark PC colours (PC order is blue,
// green, red in the low bits; curses has them the other way round).
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
constexpr int kEscDelayMs = 25;
constexpr int kMaxReadErrors = 100;
// A notice stands two columns in from either edge.
constexpr std::size_t kNoticeWidth = static_cast<std::size_t>(kScreenCols) - 4;

void AppendTerminfo(const char* name) {
  const char* cap = tigetstr(name);
  if (cap == nullptr || cap == reinterpret_cast<const char*>(-1)) return;
  const std::size_t n = std::strlen(cap);
  if (gResetLength + n > sizeof gResetStrings) return;
  std::memcpy(gResetStrings + gResetLength, cap, n);
  gResetLength += n;
}

bool HasString(const char* name) {
  const char* cap = tigetstr(name);
  return cap != nullptr && cap != reinterpret_cast<const char*>(-1) && cap[0] != '\0';
}

// Async-signal-safe.
void WriteAll(const char* text, std::size_t length) {
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n = write(STDOUT_FILENO, text + done, length - done);
    if (n <= 0 && errno != EINTR) break;
    if (n > 0) done += static_cast<std::size_t>(n);
  }
}

// Async-signal-safe: the first caller gives the title back, and only once.
void RestoreTitle() {
  if (!gTitleShown) return;
  gTitleShown = 0;
  WriteAll(gTitleRestore, gTitleRestoreLength);
}

std::string StringCap(const char* name) {
  const char* cap = tigetstr(name);
  return cap == nullptr || cap == reinterpret_cast<const char*>(-1) ? std::string() : cap;
}

// Shows the window title where the terminal's terminfo has a way to, and
// keeps what gives it back for the way out.
void ShowWindowTitle() {
  std::string toStatus = StringCap("tsl");
  // tsl takes the column to start at.
  if (toStatus.find('%') != std::string::npos) {
    const char* expanded = tiparm(toStatus.c_str(), 0);
    toStatus = expanded != nullptr ? expanded : "";
  }
  const WindowTitle title = WindowTitleStrings(toStatus, StringCap("fsl"), StringCap("dsl"),
                                               tigetflag("XT") > 0, kWindowTitle);
  if (title.show.empty() || title.restore.size() > sizeof gTitleRestore) return;
  std::memcpy(gTitleRestore, title.restore.data(), title.restore.size());
  gTitleRestoreLength = title.restore.size();
  gTitleShown = 1;
  WriteAll(title.show.data(), title.show.size());
}

// Typed characters arrive in the locale's encoding: make it UTF-8, touching
// only the character type so numbers keep their "." everywhere.
void UseUtf8Characters() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return;
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "C.utf8");
}

// Whether curses can drive the terminal TERM names; the reason if not.
Status TerminalUsable() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || term[0] == '\0') return Status::Error("TERM is not set");
  int err = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &err) != OK) {
    return Status::Error(std::string("unknown terminal type '") + term + "'");
  }
  const bool usable = HasString("cup") && HasString("clear") && tigetflag("hc") <= 0;
  del_curterm(cur_term);
  if (!usable) return Status::Error(std::string("terminal '") + term + "' cannot place the cursor");
  return Status();  // OK (curses defines OK as a macro)
}

}  // namespace

WindowTitle WindowTitleStrings(const std::string& toStatus, const std::string& fromStatus,
                               const std::string& disableStatus, bool xterm,
                               std::string_view title) {
  // xterm's title stack: the title from before comes back at the end.
  static constexpr const char* kPushTitle = "\033[22;0t";
  static constexpr const char* kPopTitle = "\033[23;0t";
  WindowTitle strings;
  if (!toStatus.empty() && !fromStatus.empty()) {
    strings.show = (xterm ? kPushTitle : "") + toStatus + std::string(title) + fromStatus;
    // Without the stack the old title is lost: an empty one is better than
    // the game's left standing.
    strings.restore = xterm                    ? kPopTitle
                      : !disableStatus.empty() ? disableStatus
                                               : toStatus + fromStatus;
  } else if (xterm) {
    strings.show = kPushTitle + ("\033]2;" + std::string(title)) + "\007";
    strings.restore = kPopTitle;
  }
  return strings;
}

void RestoreTerminalFromSignal() {
  if (gTerminalOpen) {
    gTerminalOpen = 0;
    WriteAll(gResetStrings, gResetLength);
    tcsetattr(STDIN_FILENO, TCSANOW, &gSavedModes);
  }
  RestoreTitle();  // also while Close runs
}

Status Terminal::Open(bool noColour, std::unique_ptr<Terminal>* opened) {
  UseUtf8Characters();
  if (Status usable = TerminalUsable(); !usable.ok()) return usable;
  if (tcgetattr(STDIN_FILENO, &gSavedModes) != 0) {
    return Status::Error("standard input is not a terminal");
  }

  std::unique_ptr<Terminal> t(new Terminal());
  if (std::getenv("ESCDELAY") == nullptr) set_escdelay(kEscDelayMs);
  t->curses_ = newterm(nullptr, stdout, stdin);
  if (t->curses_ == nullptr) return Status::Error("curses cannot open the terminal");
  cbreak();
  noecho();
  keypad(stdscr, TRUE);
  if (std::getenv("ESCDELAY") == nullptr) set_escdelay(kEscDelayMs);

  const char* noColourEnv = std::getenv("NO_COLOR");
  if (noColourEnv != nullptr && noColourEnv[0] != '\0') noColour = true;
  if (!noColour && has_colors() && start_color() == OK) {
    // Every pair has a black background: the terminal's own background may
    // be light, and white text must stay readable.
    if (COLORS >= 16 && COLOR_PAIRS > 16) {
      for (short c = 0; c < 16; ++c) init_pair(c + 1, kCursesColour[c & 7] + (c & 8), COLOR_BLACK);
      t->colour_ = true;
    } else if (COLOR_PAIRS > 8) {
      for (short c = 0; c < 8; ++c) init_pair(c + 1, kCursesColour[c], COLOR_BLACK);
      t->colour_ = true;
      t->brightByBold_ = true;
    }
    if (t->colour_) bkgdset(COLOR_PAIR(1) | ' ');
  }

  gResetLength = 0;
  AppendTerminfo("sgr0");
  AppendTerminfo("cnorm");
  AppendTerminfo("rmkx");
  AppendTerminfo("rmcup");
  gTerminalOpen = 1;
  ShowWindowTitle();

  erase();
  t->CheckSize();
  t->ShowFrame();
  *opened = std::move(t);
  return Status();  // OK (curses defines OK as a macro)
}

Terminal::~Terminal() {
  Close();
}

void Terminal::Close() {
  if (curses_ == nullptr) return;
  gTerminalOpen = 0;
  endwin();
  // No ending signal between the flag and the write, or the title could
  // stay the game's.
  sigset_t ending;
  sigset_t before;
  sigemptyset(&ending);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&ending, sig);
  sigprocmask(SIG_BLOCK, &ending, &before);
  RestoreTitle();
  sigprocmask(SIG_SETMASK, &before, nullptr);
  delscreen(curses_);
  curses_ = nullptr;
}

namespace {

bool IsNumber(const std::string& word) {
  return !word.empty() && word.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

std::vector<std::string> SizeNoticeLines(int cols) {
  std::vector<std::string> rows;
  if (cols < 1) return rows;
  const std::size_t width = static_cast<std::size_t>(cols);
  std::vector<std::string> words;
  std::string word;
  for (const char* p = kSizeNotice;; ++p) {
    if (*p != ' ' && *p != '\0') {
      word.push_back(*p);
      continue;
    }
    if (!word.empty()) words.push_back(word);
    word.clear();
    if (*p == '\0') break;
  }
  // A size "80 x 24" is one word where the row has room for it.
  for (std::size_t i = 0; i + 2 < words.size(); ++i) {
    if (IsNumber(words[i]) && words[i + 1] == "x" && IsNumber(words[i + 2])) {
      const std::string size = words[i] + " x " + words[i + 2];
      if (size.size() > width) continue;
      words[i] = size;
      words.erase(words.begin() + static_cast<long>(i) + 1,
                  words.begin() + static_cast<long>(i) + 3);
    }
  }
  std::string line;
  for (std::string w : words) {
    while (w.size() > width) {  // wider than the terminal: cut
      if (!line.empty()) rows.push_back(line);
      line.clear();
      rows.push_back(w.substr(0, width));
      w.erase(0, width);
    }
    if (w.empty()) continue;
    if (line.empty()) {
      line = w;
    } else if (line.size() + 1 + w.size() <= width) {
      line += " " + w;
    } else {
      rows.push_back(line);
      line = w;
    }
  }
  if (!line.empty()) rows.push_back(line);
  return rows;
}

void Terminal::CheckSize() {
  fits_ = LINES >= kFlowRows && COLS >= kScreenCols;
}

void Terminal::PutSizeNotice() {
  if (colour_) attrset(COLOR_PAIR(8));
  erase();
  const std::vector<std::string> rows = SizeNoticeLines(COLS);
  for (int r = 0; r < LINES && r < static_cast<int>(rows.size()); ++r) {
    mvaddstr(r, 0, rows[r].c_str());
  }
  attrset(A_NORMAL);
}

// Every frame is put into curses' screen whole and sent by one refresh: the
// size notice on a terminal too small, else the cells with the key line and
// any notice over them.
void Terminal::ShowFrame() {
  if (fits_) {
    PutScreen();
  } else {
    PutSizeNotice();
  }
  refresh();
}

// Row 25 is never written by the game; a terminal that has it shows the
// keys there instead.
void Terminal::ShowKeyLine() {
  if (LINES <= kFlowRows) return;
  attrset((colour_ ? COLOR_PAIR(8) : 0) | A_DIM);
  mvaddstr(kFlowRows, 0, kKeyLine);
  for (int c = static_cast<int>(std::strlen(kKeyLine)); c < kScreenCols; ++c) addch(' ');
  attrset(A_NORMAL);
}

void Terminal::PutScreen() {
  const Screen& s = onPage_ ? page_ : shown_;
  for (int r = 0; r < kFlowRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      const Cell& cell = s.cells[r][c];
      const int pc = cell.colour & 15;
      attr_t attr = A_NORMAL;
      short pair = 0;
      if (colour_) {
        if (brightByBold_) {
          pair = static_cast<short>((pc & 7) + 1);
          if (pc & 8) attr |= A_BOLD;
        } else {
          pair = static_cast<short>(pc + 1);
        }
      }
      if (cell.colour & 16) attr |= A_BLINK;
      wchar_t glyph[2] = {ShowsBlank(cell) ? L' ' : static_cast<wchar_t>(Cp437Glyph(cell.ch)),
                          L'\0'};
      cchar_t cc;
      setcchar(&cc, glyph, attr, pair, nullptr);
      mvadd_wch(r, c, &cc);
    }
  }
  ShowKeyLine();
  if (!notice_.empty()) {
    ShowNoticeBox();
  } else if (onPage_) {
    curs_set(0);
  } else {
    move(std::min(s.row, LINES) - 1, s.col - 1);
    curs_set(1);
  }
}

// A band across the middle of the screen, the message broken between words.
void Terminal::ShowNoticeBox() {
  std::vector<std::string> rows;
  std::string row;
  std::size_t start = 0;
  while (start < notice_.size()) {
    std::size_t stop = notice_.find(' ', start);
    if (stop == std::string::npos) stop = notice_.size();
    const std::string word = notice_.substr(start, stop - start);
    if (!row.empty() && row.size() + 1 + word.size() > kNoticeWidth) {
      rows.push_back(row);
      row.clear();
    }
    row += (row.empty() ? "" : " ") + word;
    start = stop + 1;
  }
  rows.push_back(row);
  rows.push_back("");
  rows.push_back("Press any key to go on.");
  const int count = static_cast<int>(rows.size());
  const int top = (kFlowRows - count) / 2;
  // Light red: pair 13 of the sixteen, or red made bold of the eight.
  if (colour_) attrset(brightByBold_ ? (COLOR_PAIR(5) | A_BOLD) : COLOR_PAIR(13));
  for (int r = -1; r <= count; ++r) {
    mvhline(top + r, 0, ' ', kScreenCols);
    if (r >= 0 && r < count) mvaddstr(top + r, 2, rows[static_cast<std::size_t>(r)].c_str());
  }
  attrset(A_NORMAL);
  curs_set(0);
}

void Terminal::Notice(std::string_view text) {
  notice_ = text.empty() ? " " : std::string(text);
  if (!FollowResize()) ShowFrame();
}

// The one way a new size is taken, whether curses reported it or a draw
// found it: too small shows the notice (the game waits meanwhile), big
// enough again redraws the whole screen at once.
void Terminal::TakeNewSize() {
  const bool fitted = fits_;
  CheckSize();
  if (fits_) {
    clearok(curscr, TRUE);
    if (!fitted) erase();
  }
  ShowFrame();
}

// Curses learns of a new size only when keys are read; a resize during a
// delay is taken here, so a terminal made too small shows the notice at once
// rather than a screen cut off. True when the size was new (and the screen
// written for it).
bool Terminal::FollowResize() {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
  if (ws.ws_row == LINES && ws.ws_col == COLS) return false;
  resizeterm(ws.ws_row, ws.ws_col);
  TakeNewSize();
  return true;
}

void Terminal::Show(const Screen& s) {
  shown_ = s;
  onPage_ = false;
  if (!FollowResize()) ShowFrame();
}

void Terminal::ShowPage(const Screen& page) {
  page_ = page;
  onPage_ = true;
  if (!FollowResize()) ShowFrame();
}

Key Terminal::ReadKey() {
  for (;;) {
    const Key key = *NextKey(-1);
    // The key that takes a notice away does nothing else.
    if (key.kind == KeyKind::kEnd || notice_.empty()) return key;
    notice_.clear();
    ShowFrame();
  }
}

std::optional<Key> Terminal::KeyWithin(double seconds) {
  const int ms = seconds > 0 ? static_cast<int>(seconds * 1000) : 0;
  timeout(ms);
  const std::optional<Key> key = NextKey(ms);
  timeout(-1);
  if (!key || key->kind == KeyKind::kEnd || notice_.empty()) return key;
  // The key that takes a notice away does nothing else.
  notice_.clear();
  ShowFrame();
  return std::nullopt;
}

std::optional<Key> Terminal::NextKey(int timeoutMs) {
  int errors = 0;
  for (;;) {
    wint_t ch = 0;
    const int rc = get_wch(&ch);
    if (rc == ERR) {
      // No key in time; while the screen does not fit, the game waits on.
      if (timeoutMs >= 0) {
        if (fits_) return std::nullopt;
        continue;
      }
      // A terminal that has gone away gives errors at once, again and again.
      if (errno != EINTR && ++errors >= kMaxReadErrors) return Key{KeyKind::kEnd, 0};
      continue;
    }
    errors = 0;
    if (rc == KEY_CODE_YES && ch == KEY_RESIZE) {
      TakeNewSize();
      continue;
    }
    if (!fits_) continue;  // the game waits until the screen fits
    if (rc == KEY_CODE_YES) {
      if (ch == KEY_BACKSPACE || ch == KEY_LEFT) return Key{KeyKind::kBackspace, 0};
      if (ch == KEY_ENTER) return Key{KeyKind::kEnter, 0};
      if (ch == KEY_F(1)) return Key{KeyKind::kHelp, 0};
      if (ch == KEY_F(2)) return Key{KeyKind::kChart, 0};
      if (ch == KEY_NPAGE) return Key{KeyKind::kPageDown, 0};
      if (ch == KEY_PPAGE) return Key{KeyKind::kPageUp, 0};
      continue;
    }
    if (ch == '\n' || ch == '\r') return Key{KeyKind::kEnter, 0};
    if (ch == 8 || ch == 127) return Key{KeyKind::kBackspace, 0};
    if (ch == 27) return Key{KeyKind::kEscape, 0};
    // Some terminals keep F1 for themselves; Tab, which no answer holds,
    // opens the help as well.
    if (ch == '\t') return Key{KeyKind::kHelp, 0};
    if (ch < 32) continue;
    const int code = UnicodeToCp437(static_cast<char32_t>(ch));
    if (code < 32 || code == 127) continue;  // a character code page 437 lacks
    return Key{KeyKind::kChar, static_cast<unsigned char>(code)};
  }
}

}  // namespace tickerhouse
