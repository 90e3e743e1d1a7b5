// The game in progress, saved at the start of every day so that a closed
// window or a Ctrl-C never loses it.
#pragma once

#include <string>
#include <string_view>

struct Game;

inline constexpr const char* kSavedGameFile = "TICKR4.SAV";

enum class ResumeChoice { kAsk, kResume, kNew };

// Writes the whole game to the save file, atomically. It draws nothing and
// shows nothing.
void AutosaveGame(Game& g);
// Removes the save file (the players have stopped; the records follow).
void RemoveSavedGame(Game& g);
// At start: when a save exists, asks whether to continue it (or takes the
// choice of the command line). True when the saved game now stands in `g`,
// ready for the day loop to go on from the saved point.
bool OfferSavedGame(Game& g, ResumeChoice choice);

// The save file's text, and reading it back (false with a reason when the
// text is not a whole save of this format version).
std::string SavedGameText(const Game& g);
bool ParseSavedGame(std::string_view text, Game& g, std::string* reason);
