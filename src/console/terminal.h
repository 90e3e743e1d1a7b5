// The interactive terminal, through ncursesw: shows the 80x25 cell model at
// the top left and reads keys. The only part of the program that knows
// curses. The game never writes row 25, so 80x24 is enough; on 25 rows or
// more, row 25 is the terminal's own key line, outside the cell model.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/status.h"
#include "console/platform.h"
#include "console/screen.h"

struct screen;  // curses' SCREEN

namespace tickerhouse {

class Terminal : public Display, public Keyboard {
 public:
  // Takes over the terminal on standard input and output into `opened`; an
  // error, with the reason, when curses cannot drive it (unknown TERM,
  // TERM=dumb).
  static Status Open(bool noColour, std::unique_ptr<Terminal>* opened);
  ~Terminal() override;
  // Gives the terminal back as it was. Safe to call twice.
  void Close();

  void BeforeAnswer(const Screen& s) override { Show(s); }
  void Present(const Screen& s) override { Show(s); }
  void AfterAnswer(const Screen& s, std::string_view) override { Show(s); }
  void ShowPage(const Screen& page) override;
  void Notice(std::string_view text) override;
  Key ReadKey() override;
  std::optional<Key> KeyWithin(double seconds) override;

 private:
  Terminal() = default;
  void Show(const Screen& s);
  void ShowFrame();
  void PutScreen();
  void PutSizeNotice();
  void ShowKeyLine();
  void ShowNoticeBox();
  // Blocks with `timeoutMs` -1; else nothing when no key came in time.
  std::optional<Key> NextKey(int timeoutMs);
  void CheckSize();
  bool FollowResize();
  void TakeNewSize();

  ::screen* curses_ = nullptr;
  bool colour_ = false;
  bool brightByBold_ = false;  // only 8 colours: the bright half is bold
  bool fits_ = true;
  Screen shown_;  // the game's screen
  Screen page_;   // the page over it, while onPage_
  bool onPage_ = false;
  std::string notice_;  // shown over the cells until the next key
};

// Async-signal-safe: writes the terminal's saved reset strings, sets its
// saved modes back and gives the window title back. Does nothing when no
// terminal is open.
void RestoreTerminalFromSignal();

inline constexpr const char* kSizeNotice = "Please make the terminal at least 80 x 24";
// The terminal's own row 25, dim, when it has one.
inline constexpr const char* kKeyLine = "F1 or Tab help   F2 chart";
// The terminal's window title while the game runs: on 24 rows there is no
// key line, and this tells a player where the rules are.
inline constexpr const char* kWindowTitle = "Tickerhouse: F1 or Tab help, F2 chart";
struct WindowTitle {
  std::string show;     // sets the title (empty: the terminal has no way to)
  std::string restore;  // gives it back at the end
};
// From the terminal's terminfo: tsl (its parameter filled in), fsl and dsl,
// and whether XT says it speaks xterm's sequences. tsl ... fsl where the
// terminal has them, else xterm's title sequence; with XT the old title is
// pushed first and popped at the end.
WindowTitle WindowTitleStrings(const std::string& toStatus, const std::string& fromStatus,
                               const std::string& disableStatus, bool xterm,
                               std::string_view title);
// The rows of the size notice on a terminal `cols` wide: broken between
// words, "80 x 24" kept whole where it fits; a word wider than the terminal
// is cut.
std::vector<std::string> SizeNoticeLines(int cols);

}  // namespace tickerhouse
