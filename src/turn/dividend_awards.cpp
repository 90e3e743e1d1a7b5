/*
 * Runs the dividend day's screen in three passes: it lists the slots with price and dividend, pays
 * the players, then shows what they made and updates the record. PayPlayer leaves its result in
 * periodDividend, which the last pass reads, so paying must come before showing. Money and
 * dividends are kept in pence, while the income lines and the record are in pounds.
 */
#include "turn/dividend_awards.h"

#include <cmath>
#include <string>

#include "base/cp437.h"
#include "console/screen.h"
#include "core/game.h"
#include "core/screen_routines.h"
#include "core/stats.h"

namespace tickerhouse {

namespace {

constexpr int kFirstSlotRow = 3;
constexpr int kPriceColumn = 42;
constexpr int kDividendColumn = 50;
constexpr int kIncomeColour = kLightRed;

void ListSlot(Game& g, int c) {
  Console& con = g.console;
  const CompanySlot& slot = g.state.slots[c];
  // Slots count from 1, so slot 1 lands on row 3 and slot 8 on row 10.
  const int row = kFirstSlotRow + c - 1;
  Locate(con, row, 1);
  SetColour(con, SlotColour(g.state, c));
  PrintNumber(con, static_cast<float>(c));
  PrintText(con, ". ");
  PrintText(con, slot.companyName);
  EndLine(con);

  Locate(con, row, kPriceColumn);
  PrintNumber(con, slot.price);
  PrintText(con, "p");
  EndLine(con);

  Locate(con, row, kDividendColumn);
  // This only chooses the wording: PayPlayer makes no such test, since a zero dividend adds
  // nothing to its sums.
  if (slot.dividend > 0) {
    PrintFormatted(con, "##.#", slot.dividend);
    PrintText(con, " p dividend");
  } else {
    PrintText(con, "- not paying -");
  }
  EndLine(con);
}

// Income is floored once per player, over all slots; so is the cash, which
// drops any fraction of a penny left from fractional trades too.
void PayPlayer(GameState& s, int p) {
  Player& player = s.players[p];
  player.periodDividend = 0;
  for (int c = 1; c <= kSlots; ++c) {
    // Multiplied and added in double, then narrowed when stored: 150 shares at 2.5p add 375 pence.
    const double paid = double(s.holdings[c][p]) * s.slots[c].dividend;
    player.money = static_cast<float>(player.money + paid);
    player.periodDividend = static_cast<float>(player.periodDividend + paid);
  }
  player.money = std::floor(player.money);
  // Flooring the sum keeps pence that flooring by slot would lose: 10.5 and 10.5 give 21, not 20.
  player.periodDividend = std::floor(player.periodDividend);
}

}  // namespace

void DividendAwards(Game& g) {
  Console& con = g.console;
  GameState& s = g.state;

  ClearScreen(con);
  SetColour(con, kTextColour);
  PrintText(con, "Dividend awards " + std::string(44, '*'));
  EndLine(con);
  for (int c = 1; c <= kSlots; ++c) ListSlot(g, c);

  // Everyone is paid before anyone's income is shown.
  for (int p = 1; p <= s.numPlayers; ++p) PayPlayer(s, p);

  EndLine(con);
  EndLine(con);
  for (int p = 1; p <= s.numPlayers; ++p) {
    const Player& player = s.players[p];
    SetColour(con, kTextColour);
    PrintText(con, player.playerName);
    PrintText(con, "   made   ");
    SetColour(con, kIncomeColour);
    PrintText(con, kPound);
    // 1234 pence become 12.34; the record is compared and kept in these pounds.
    const float amount = static_cast<float>(double(player.periodDividend) / 100);
    PrintFormatted(con, "##.##", amount);
    EndLine(con);
    // Strict: an equal amount leaves the record with whoever set it first.
    if (amount > s.stats.slot[kBestDividendPeriodStat].value)
      RecordStat(g, kBestDividendPeriodStat, amount, player.playerName);
  }
  PressReturn(con);
}

}  // namespace tickerhouse
