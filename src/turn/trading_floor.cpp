/*
 * Draws the trading floor from the game's state, top to bottom: heading, stripe, slot lines, then
 * the players' holdings. Yields are worked out apart from the drawing: ComputeYields stores them
 * in the slots and ShowSlotLine only reads them, so it has to run first for dividend day to show
 * current figures. The computer traders read this screen back through ReadFloor, so a change of
 * wording or column can reach them too.
 */
#include "turn/trading_floor.h"

#include "console/screen.h"
#include "core/game.h"
#include "core/queries.h"
#include "core/screen_routines.h"

namespace tickerhouse {

namespace {

constexpr int kPriceColumn = 38;
constexpr int kDividendColumn = 45;
constexpr int kYieldColumn = 59;
constexpr int kFirstSlotRow = 3;
constexpr int kFirstPlayerRow = 13;
constexpr int kEmptyMarkColour = kWarningColour;

// Cells are five columns apart: slot 1 starts at column 27, slot 8 at 62.
int HoldingColumn(int slot) {
  return 5 * slot + 22;
}

void ShowHeading(Game& g) {
  Console& con = g.console;
  const GameState& s = g.state;
  Locate(con, 1, 1);
  SetColour(con, kTextColour);
  PrintText(con, "Trading floor:   ");
  if (s.daysToDividend > 0) {
    PrintNumber(con, static_cast<float>(s.daysToDividend));
    PrintText(con, " more days until next dividends.  ");
  } else {
    PrintText(con, "Dividend day today!!   ");
  }
  PrintText(con, "Day ");
  PrintNumber(con, static_cast<float>(s.day));
  PrintText(con, ". FTSE ");
  PrintNumber(con, LatestIndex(g));
  EndLine(con);
}

void ShowSlotLine(Game& g, int c) {
  Console& con = g.console;
  const CompanySlot& slot = g.state.slots[c];
  const int row = kFirstSlotRow + c - 1;
  SetColour(con, SlotColour(g.state, c));
  Locate(con, row, 1);
  PrintNumber(con, static_cast<float>(c));
  PrintText(con, ". ");
  PrintText(con, slot.companyName);
  EndLine(con);

  Locate(con, row, kPriceColumn);
  // Shown without decimals, though yields and trades use the stored price.
  PrintFormatted(con, "###", slot.price);
  PrintText(con, "p");
  EndLine(con);

  Locate(con, row, kDividendColumn);
  PrintFormatted(con, "##.#", slot.dividend);
  PrintText(con, "p divd");
  EndLine(con);

  if (g.state.daysToDividend == 0) {
    Locate(con, row, kYieldColumn);
    PrintFormatted(con, "#.##", slot.yieldPercent);
    PrintText(con, "% yield");
    EndLine(con);
  }
}

void ShowHoldings(Game& g, int p) {
  Console& con = g.console;
  const GameState& s = g.state;
  // Player 1 is on row 13 and a sixth on row 18, just above the trading dialogue, which starts at
  // row 19.
  const int row = kFirstPlayerRow + p - 1;
  SetColour(con, kTextColour);
  Locate(con, row, 1);
  PrintText(con, s.players[p].playerName);
  EndLine(con);
  // Left to right, so a wide holding is overlapped by the next cell.
  for (int c = 1; c <= kSlots; ++c) {
    if (s.slots[c].active == 1) {
      SetColour(con, SlotColour(s, c));
      Locate(con, row, HoldingColumn(c));
      // No fixed format here, so a fractional holding is not rounded to whole shares.
      PrintNumber(con, s.holdings[c][p]);
    } else {
      SetColour(con, kEmptyMarkColour);
      Locate(con, row, HoldingColumn(c));
      PrintText(con, " X");
    }
    EndLine(con);
  }
}

}  // namespace

void ComputeYields(GameState& s) {
  for (int c = 1; c <= kSlots; ++c) {
    CompanySlot& slot = s.slots[c];
    // A dividend of 5p on a price of 200p gives 2.5; a price of zero gives 0 instead of a division
    // by zero.
    slot.yieldPercent =
        slot.price > 0 ? static_cast<float>(100.0 * (double(slot.dividend) / slot.price)) : 0.0f;
  }
}

// Shown over whatever the previous turn left: nothing here clears the screen.
void TradingFloorScreen(Game& g) {
  ShowHeading(g);
  // The stripe uses up random numbers, so showing the floor once more or once less shifts the
  // draws that follow.
  ColourStripe(g.console, kLightBlue, kYellow);
  for (int c = 1; c <= kSlots; ++c) ShowSlotLine(g, c);
  for (int p = 1; p <= g.state.numPlayers; ++p) ShowHoldings(g, p);
}

}  // namespace tickerhouse
