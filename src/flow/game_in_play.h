// A game as its course plays it: the game itself, and what the course keeps
// besides: the save it writes every day, and how far the records phase got.
// The rule folders see only the Game.
#pragma once

#include <cstdint>
#include <string>

#include "base/status.h"
#include "core/game.h"
#include "store/held_lock.h"

namespace tickerhouse {

// The save a game writes every day, held against every other game in the
// folder for the game's whole life.
struct OwnSave {
  std::string name;  // in the data folder; "" while the game has none
  HeldLock lock;
  // The file under `name` is this game's: written by it, or resumed from.
  bool written = false;
  // The last save failed and the player was told so.
  bool failing = false;
  // Entries of the index history the index file holds for certain, with
  // their checksum; -1 when that is not known and the file is written whole.
  long indexEntries = 0;
  std::uint64_t indexHash = 0;
};

// How far the records phase got.
struct RecordsPhase {
  // Every record file of the game is written (or failed, and said so) and
  // the save is gone: from then on an end of input no longer abandons the
  // game.
  bool over = false;
  // OK, or the first record file that could not be saved.
  Status status;
  // The game's result stands in its result file, to be entered exactly once
  // (by this records phase or by the next start in the folder).
  bool resultFixed = false;
  // What entering the results that other games left pending came to at the
  // start, and how many were entered.
  Status pending;
  int pendingEntered = 0;
};

// A Game with more: every rule routine takes it as the Game it is, and only
// the course's own routines ask for the rest.
struct GameInPlay : Game {
  OwnSave save;
  RecordsPhase records;
  // How many of the last seats computer traders play (--computers). The
  // tables are people's: a game of computers only enters no record file.
  int computerSeats = 0;
  // How long the records phase waits for another game's records to be
  // written before it keeps the result for the next start.
  double recordsLockSeconds = 30;
};

}  // namespace tickerhouse
