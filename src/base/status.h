// The one way a failure travels: a Status is OK, or an error with a reason
// a player can read ("No space left on device"). It cannot be passed over
// without a word: a call whose result is dropped says why. Only what stops
// the game at a prompt (the input ended, a display failed) travels as an
// exception, since it ends the game from any prompt.
#pragma once

#include <string>
#include <utility>

namespace tickerhouse {

// (curses defines OK as a macro: a file that includes curses includes this
// first, and writes Status() for OK after it.)
class [[nodiscard]] Status {
 public:
  Status() = default;
  static Status OK() { return Status(); }
  static Status Error(std::string reason) { return Status(std::move(reason), true); }

  bool ok() const { return !failed_; }
  const std::string& reason() const { return reason_; }

 private:
  Status(std::string reason, bool failed) : reason_(std::move(reason)), failed_(failed) {}

  std::string reason_;
  bool failed_ = false;
};

}  // namespace tickerhouse
