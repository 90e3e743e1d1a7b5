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

// Thrown at a prompt where the game cannot go on, in one of the two cases
// below; the program unwinds to the game's course, which ends the game, and
// the terminal is restored on the way out.
struct GameStopped : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The keyboard input ended (end of file, a closed page).
struct InputEnded : GameStopped {
  InputEnded() : GameStopped("input ended") {}
};

// A display could no longer follow the game (the screen log's disk filled):
// the game stops at this answer.
struct DisplayFailed : GameStopped {
  explicit DisplayFailed(Status why) : GameStopped("a display failed"), failure(std::move(why)) {}
  Status failure;
};

// The typed line, after the editing keys, with no answer rules applied. The
// help and chart keys show their page over the game (con.pages) and come
// back to the same half-typed line; the displays see no answer for them.
// Each writes the prompt and the line as typed; an end of input throws
// InputEnded, a display that failed DisplayFailed.
std::string ReadAnswerLine(Console& con, std::string_view prompt, bool questioning);
std::string InputText(Console& con, std::string_view prompt, bool questioning);
float InputNumber(Console& con, std::string_view prompt, bool questioning);

}  // namespace tickerhouse
