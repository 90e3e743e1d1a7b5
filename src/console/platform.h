// The small interfaces behind which the game meets the machine: keys, the
// clock, the date, the random generator and whatever shows the screen. The
// game talks only to these, so a test drives a whole game with scripted keys,
// a fake clock and a scripted generator.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/generator.h"
#include "base/status.h"

namespace tickerhouse {

struct Screen;

enum class KeyKind {
  kChar,       // ch holds a code page 437 character (never a control code)
  kBackspace,  // Backspace or Left: remove the last character
  kEscape,     // clear the line
  kEnter,
  kHelp,      // F1 or Tab: the help page over the game
  kChart,     // F2: the market chart over the game
  kPageDown,  // PgDn: the next page of a page over the game (as Space)
  kPageUp,    // PgUp: the page before (as Backspace)
  kEnd,       // the keyboard input has ended
};

struct Key {
  KeyKind kind = KeyKind::kEnd;
  unsigned char ch = 0;
};

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Blocks until the next key. Returns kEnd, again and again, once input ends.
  virtual Key ReadKey() = 0;
  // A key typed within `seconds` (0: one already typed), or nothing. For the
  // keys a person types while someone else answers. A keyboard whose keys
  // are a script's answers (plain mode) gives nothing, at once: every line
  // of it is an answer of its own.
  virtual std::optional<Key> KeyWithin(double /*seconds*/) { return std::nullopt; }
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since local midnight, with fractions.
  virtual double Seconds() = 0;
  // A short pause while DelaySeconds polls the clock.
  virtual void Sleep(double seconds) = 0;
};

class Calendar {
 public:
  virtual ~Calendar() = default;
  // Today as "mm-dd-yyyy".
  virtual std::string DateText() = 0;
};

// Anything that shows the cell model: the terminal, plain output, the screen
// log. Each is told when an answer is about to be read, when the screen may
// have changed while keys are typed, and what the answer was.
class Display {
 public:
  virtual ~Display() = default;
  // The prompt is written; the answer is about to be read.
  virtual void BeforeAnswer(const Screen&) {}
  // The screen changed and should be shown now (echo, before a delay).
  virtual void Present(const Screen&) {}
  // The answer line as typed, after editing, in code page 437.
  virtual void AfterAnswer(const Screen&, std::string_view) {}
  // Why the display can no longer show the game (a screen log on a full
  // disk), or OK. The game then stops at that answer.
  virtual Status Fault() const { return Status::OK(); }
  // A message for the player outside the game's screen (UTF-8, one line):
  // shown over the screen until the next key, which it takes; the screen
  // itself, and so the screen log, stay as they are.
  virtual void Notice(std::string_view) {}
  // A page over the game (help, the chart) is to be shown instead of the
  // game's screen, until the next Present. Not part of the game: the screen
  // log and plain output never show it.
  virtual void ShowPage(const Screen&) {}
};

// The pages a key shows over the game at any prompt. The game writes them,
// each on a screen of its own, so the game's screen stays as it is; the
// console only shows them.
class PageSource {
 public:
  virtual ~PageSource() = default;
  // Writes page `number` (1 = the first) of what `key` (kHelp or kChart)
  // opens; false when there is no such page. Must change nothing of the
  // game and make no random draw.
  virtual bool WritePage(KeyKind key, int number, Screen& page) = 0;
};

}  // namespace tickerhouse
