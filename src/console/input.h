// Keyboard answers: a prompt at the cursor, then one typed line.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "base/limits.h"
#include "base/status.h"

namespace tickerhouse {

struct Console;

// Thrown when the keyboard input ends at a prompt, or a display fails there;
// the program unwinds to main, which restores the terminal and decides the
// exit status.
struct InputEnded : std::runtime_error {
  InputEnded() : std::runtime_error("input ended") {}
  explicit InputEnded(Status failedDisplay)
      : std::runtime_error("a display failed"), display(std::move(failedDisplay)) {}
  // OK when it was the keyboard input that ended.
  Status display;
};

// The typed line, after the editing keys, with no answer rules applied. The
// help and chart keys show their page over the game (con.pages) and come
// back to the same half-typed line; the displays see no answer for them.
// Each writes the prompt and the line as typed; an end of input throws
// InputEnded.
std::string ReadAnswerLine(Console& con, std::string_view prompt, bool questioning);
std::string InputText(Console& con, std::string_view prompt, bool questioning);
float InputNumber(Console& con, std::string_view prompt, bool questioning);

}  // namespace tickerhouse
