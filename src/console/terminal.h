// The interactive terminal, through ncursesw: shows the 80x25 cell model at
// the top left and reads keys. The only part of the program that knows
// curses.
#pragma once

#include <memory>
#include <string>

#include "console/platform.h"
#include "console/screen.h"

struct screen;  // curses' SCREEN

class Terminal : public Display, public Keyboard {
 public:
  // Takes over the terminal on standard input and output; nullptr, with the
  // reason in `why`, when curses cannot drive it (unknown TERM, TERM=dumb).
  static std::unique_ptr<Terminal> Open(bool noColour, std::string* why);
  ~Terminal() override;
  // Gives the terminal back as it was. Safe to call twice.
  void Close();

  void BeforeAnswer(const Screen& s) override { Draw(s); }
  void Present(const Screen& s) override { Draw(s); }
  void AfterAnswer(const Screen& s, std::string_view) override { Draw(s); }
  void Notice(std::string_view text) override;
  Key ReadKey() override;

 private:
  Terminal() = default;
  void Draw(const Screen& s);
  void DrawCells();
  void DrawNotice();
  Key NextKey();
  void CheckSize();
  void FollowResize();

  struct screen* curses_ = nullptr;
  bool colour_ = false;
  bool brightByBold_ = false;  // only 8 colours: the bright half is bold
  bool fits_ = true;
  Screen shown_;
  std::string notice_;  // shown over the cells until the next key
};

// Async-signal-safe: writes the terminal's saved reset strings and sets its
// saved modes back. Does nothing when no terminal is open.
void RestoreTerminalFromSignal();

inline constexpr const char* kSizeNotice = "Please make the terminal at least 80 x 25";
