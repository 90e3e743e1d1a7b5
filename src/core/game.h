// The game: its state plus the console it is played on. Every routine of the
// game takes it as its first argument; there are no globals.
#pragma once

#include <cstdint>
#include <string>

#include "base/status.h"
#include "console/console.h"
#include "core/game_state.h"
#include "store/held_lock.h"

class FileOps;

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

struct Game {
  // Created as a fresh game: the sentinel slot 0 and the index of day 0.
  GameState state = CreateGameState();
  Console console;
  // The seed the generator started from (the screen log and a saved game
  // name it).
  std::uint32_t seed = 0;
  // Where the record files live ("" is the current directory).
  std::string dataDir;
  // The file operations the record files go through (tests put faults in);
  // nullptr means the real file system.
  FileOps* fileOps = nullptr;
  OwnSave save;
  // Called as the records are written, with signals held, so that a game is
  // never both in the records and still to be continued; nullptr for none.
  void (*onRecordsWritten)(Game&) = nullptr;
  // Set once the end-of-game records are all written: from then on an end of
  // input no longer abandons the game.
  bool recordsWritten = false;
  // How many of the last seats computer traders play (--computers): a game
  // of computers only enters no record file.
  int computerSeats = 0;
  // What the records phase's saves came to: OK, or the first failure (the
  // program then exits with status 4).
  Status recordsStatus;
};
