/*
 * Builds a fresh state, sentinel slot and day 0 index included, and finds a slot's colour through
 * its sector.
 */
#include "core/game_state.h"

namespace tickerhouse {

GameState CreateGameState() {
  GameState state;
  state.slots[0].active = 1;
  state.slots[0].price = 100;
  state.indexHistory.assign(1, kStartingIndex);
  return state;
}

int SlotColour(const GameState& state, int slot) {
  return state.sectors[state.slots[slot].sectorIndex].sectorColour;
}

}  // namespace tickerhouse
