#include "flow/game_end.h"

#include "console/screen.h"
#include "console/signals.h"
#include "core/screen_routines.h"
#include "flow/game_in_play.h"
#include "flow/records_phase.h"
#include "flow/saved_game.h"
#include "records/end_of_game.h"
#include "records/stats_book.h"

namespace tickerhouse {

namespace {

bool ComputersOnly(const GameInPlay& g) {
  return g.computerSeats >= g.state.numPlayers;
}

}  // namespace

void WriteGameRecords(GameInPlay& g) {
  // A game brought here without the stop (a test, say) fixes its result now.
  if (!g.records.resultFixed && g.records.status.ok()) FixResult(g);
  EnterGameResult(g);
}

void EndOfGame(GameInPlay& g) {
  // The result is fixed before anything is shown: a kill in the results'
  // screens no longer brings the last day back.
  FixResult(g);
  ShowResults(g);
  if (ComputersOnly(g)) {
    // On the empty row below the last result, so that five results and
    // the pause still fit without scrolling.
    Console& con = g.console;
    SetColour(con, kTextColour);
    PrintText(con, "A game of computers only: no record file is changed.");
    EndLine(con);
  }
  WriteGameRecords(g);
  PressReturn(g.console);
  // The book as its file holds it, without this game's records of play.
  if (ComputersOnly(g)) LoadStats(g);
  ShowRecordTables(g);
}

}  // namespace tickerhouse
