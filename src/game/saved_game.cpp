/*
 * Does no saving: writes nothing, offers no save to resume, and refuses every text given.
 */
#include "game/saved_game.h"

#include "game/game.h"

// Not built yet.
void AutosaveGame(Game&) {}
void RemoveSavedGame(Game&) {}
bool OfferSavedGame(Game&, ResumeChoice) { return false; }
std::string SavedGameText(const Game&) { return ""; }
bool ParseSavedGame(std::string_view, Game&, std::string*) { return false; }
