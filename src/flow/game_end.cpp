#include "flow/game_end.h"

#include "console/screen.h"
#include "console/signals.h"
#include "core/screen_routines.h"
#include "flow/game_in_play.h"
#include "flow/saved_game.h"
#include "records/end_of_game.h"
#include "records/stats_book.h"
#include "store/held_lock.h"
#include "store/record_file.h"

namespace tickerhouse {

namespace {

bool ComputersOnly(const GameInPlay& g) {
  return g.computerSeats >= g.state.numPlayers;
}

}  // namespace

void WriteGameRecords(GameInPlay& g) {
  if (ComputersOnly(g)) {
    // Nothing to enter; the game is over all the same.
    const SignalsHeld held;
    RemoveSavedGame(g);
    g.records.over = true;
    return;
  }
  // While another game writes its records this one waits, and an ending
  // signal still ends it (its save stays, to be continued).
  // The lock file may be a link, and goes with the lock.
  HeldLock lock;
  // Dropped, as it always was: without the lock (a folder that cannot be
  // written) the saves below fail and say so themselves. A lock that fails
  // for another reason lets the records be written unguarded; that is to
  // be mended with the records phase itself.
  static_cast<void>(lock.Hold(*g.store, FolderFile(g.dataDir, kLockFile),
                              LockOptions{.wait = true, .followLinks = true, .removeAfter = true}));
  // From here a signal waits until the last file stands and the save is
  // gone; the signals are let go before the lock.
  const SignalsHeld held;
  g.records.status = WriteRecords(g);
  RemoveSavedGame(g);
  g.records.over = true;
}

void EndOfGame(GameInPlay& g) {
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
