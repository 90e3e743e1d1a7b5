// What a computer trader reads off the screen: only the cells as they show
// (a glyph in black on black is a blank to it, as to a person), never the
// game's state behind them.
#pragma once

#include <string>

#include "console/screen.h"

namespace tickerhouse {

// The text of row `row` (1..25) as a person sees it: cells that show
// nothing are blanks; trailing blanks are cut.
std::string VisibleRow(const Screen& screen, int row);
// What stands on the cursor's row before the cursor: the prompt being asked.
std::string PromptAtCursor(const Screen& screen);

inline constexpr int kFloorSlots = 8;
inline constexpr int kFloorSeats = 6;

struct SlotView {
  bool listed = false;
  std::string name;
  float price = 0;     // pence
  float dividend = 0;  // pence per share
};

// The trading floor at the start of a turn, as drawn above the dialogue.
struct FloorView {
  int day = 0;
  int daysToDividend = 0;           // 0 on the dividend day
  SlotView slots[kFloorSlots + 1];  // 1..8
  int players = 0;                  // rows of holdings shown
  std::string names[kFloorSeats + 1];
  float holdings[kFloorSeats + 1][kFloorSlots + 1] = {};
  // The money line of the turn: whose turn it is and the cash in pence.
  std::string trader;
  float cash = 0;
};

// Reads the trading floor of the turn whose slot question stands at the
// cursor; false when the screen is not one (the heading, the money line or
// the holdings cannot be read).
bool ReadFloor(const Screen& screen, FloorView* floor);
// "Trading floor:" heading's day, or 0 on any other screen.
int FloorDay(const Screen& screen);
// The slot question that opens a turn: right below the turn's money line.
bool OpensTurn(const Screen& screen);
// The number of "You can afford N shares." on the screen, or -1.
float AffordableShares(const Screen& screen);

}  // namespace tickerhouse
