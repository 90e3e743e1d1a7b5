// The records phase as one transaction. The moment the players stop, the
// game's result is fixed in a result file beside its save name, and the
// daily save goes: from then on the result is entered exactly once, by this
// game's records phase or, if that does not finish, by the next start in the
// folder. Entering a result computes every new record file first, then
// replaces them all together (store/transaction), removing the result file
// with them.
#pragma once

#include <string>
#include <string_view>

#include "base/status.h"
#include "base/text_io.h"

namespace tickerhouse {

struct Game;
struct GameInPlay;

// A result file's text: the valued players, the day and the date the game
// ended on, and the game's own records of play.
std::string ResultText(Game& g);
// Reads a result file's text back into a fresh game (its players, day and
// book), and the date it ended on; an error when it is damaged.
Status ParseResult(std::string_view text, Game& g, std::string* date);

// Fixes the result as the players stop, before the results' screens: values
// the players and writes the result durably; then the daily save goes. If
// even that cannot be written, the daily save stands (as at its last day),
// the reason is kept in g.records and nothing more is tried.
void FixResult(GameInPlay& g);

// This game's records phase, under the folder's records lock, with the
// ending signals held: every failure is said on the screen, and the result
// then stays for the next start. Sets g.records.
void EnterGameResult(GameInPlay& g);

// At every start, before anything is offered or asked: finishes a journal
// that a dead game left, removes dead temporaries, then enters each result
// that no running game holds, each as its own transaction, with one line on
// `err` for each. A failure is said on `err` and kept in g.records.pending.
void EnterPendingResults(GameInPlay& g, TextSink& err);

}  // namespace tickerhouse
