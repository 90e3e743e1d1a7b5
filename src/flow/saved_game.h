// The game in progress, saved at the start of every day so that a closed
// window or a Ctrl-C never loses it.
#pragma once

#include "store/store.h"

namespace tickerhouse {

struct GameInPlay;

inline constexpr const char* kSavedGameFile = "TICKR4.SAV";
// A save's lock, index file, and the result of its game still to be entered
// stand beside it under its name with these endings.
inline constexpr const char* kLockSuffix = ".lock";
inline constexpr const char* kIndexSuffix = ".idx";
inline constexpr const char* kResultSuffix = ".result";
// A save's lock is taken at once or not at all, never through a link, and
// goes with the file.
inline constexpr LockOptions kSaveLock{.wait = false, .followLinks = false, .removeAfter = true};

enum class ResumeChoice { kAsk, kResume, kNew };

// Writes the whole game to the game's own save, atomically (a game that has
// none yet takes the first name no other game holds). It shows nothing; a
// save that fails is told at once in a notice over the screen.
void AutosaveGame(GameInPlay& g);
// Gives the game a save name of its own if it has none yet (the first no
// other game holds); false when none can be had.
bool ClaimSaveName(GameInPlay& g);
// Removes the game's save (its records stand now).
void RemoveSavedGame(GameInPlay& g);
// At start: offers the saves that no running game holds (one as a yes/no
// question, several as a list), or takes the choice of the command line
// (kResume: the newest). True when the saved game now stands in `g`, ready
// for the day loop to go on from the saved point. Either way the game then
// holds the save it will write. Shows and asks: an end of input ends the game (InputEnded).
bool OfferSavedGame(GameInPlay& g, ResumeChoice choice);

}  // namespace tickerhouse
