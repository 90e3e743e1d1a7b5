/*
 * Fills and empties market slots, and pays or wipes out the players who hold shares in them. A
 * slot is free when its active flag is 0; the two founding functions overwrite a slot without
 * checking this, so the caller must pick a free one. Both ways of closing also clear the players'
 * holdings there, or the next occupant would start with shareholders who never bought it.
 */
#include "market/company_lifecycle.h"

#include <cmath>

#include "console/devices.h"
#include "console/screen.h"
#include "core/game.h"
#include "core/queries.h"

namespace tickerhouse {

namespace {

// 2 to 6 steps a day, one draw.
int DrawVolatility(Game& g) {
  // A draw of 0.5 gives 2.5, floored to 2, so 4 steps.
  return 2 + static_cast<int>(std::floor(5 * static_cast<double>(RandomUnit(g.console))));
}

}  // namespace

void NewCompany(Game& g, int slot) {
  CompanySlot& c = g.state.slots[slot];
  c.active = 1;
  c.dividendTrend = 0;
  c.isUnitTrust = 0;
  // The sector is drawn before the surname because the name below needs it; swapping them would
  // also change what a seed brings.
  c.sectorIndex = DrawNumber(g.console, kCompanySectors);
  const std::string& surname = RandomSurname(g);
  c.companyName = surname + " " + g.state.sectors[c.sectorIndex].sectorName + " Company";
  c.price = 100;
  c.dividend = 2;
  c.volatility = DrawVolatility(g);
}

void NewUnitTrust(Game& g, int slot) {
  CompanySlot& c = g.state.slots[slot];
  c.active = 1;
  c.dividendTrend = 0;
  c.isUnitTrust = 1;
  c.companyName = RandomSurname(g) + " Unit Trust";
  // The index is 50 times the average price: a trust starts at the whole
  // pence of that average.
  c.price = static_cast<float>(std::floor(LatestIndex(g) / 50.0));
  // Two percent of the price, the rate DailyDrift uses at a trend of zero: a price of 104 gives
  // 2.08.
  c.dividend = c.price / 50;
  c.volatility = DrawVolatility(g);
  c.sectorIndex = kUnitTrustSector;
}

void BuyBackAndClose(Game& g, int slot) {
  GameState& s = g.state;
  CompanySlot& c = s.slots[slot];
  SetColour(g.console, kBadNewsColour);
  // The slot's own price is lowered first, so the line shown and the payout agree: at 96, ten
  // shares bring 950 pence.
  c.price = c.price - 1;  // bought in at a penny below the price
  EndLine(g.console);
  PrintText(g.console, c.companyName);
  PrintText(g.console, " buy back their shares @ ");
  PrintNumber(g.console, c.price);
  PrintText(g.console, " p and close.");
  EndLine(g.console);
  for (int p = 1; p <= s.numPlayers; ++p) {
    Player& player = s.players[p];
    player.money =
        static_cast<float>(player.money + static_cast<double>(s.holdings[slot][p]) * c.price);
    s.holdings[slot][p] = 0;
  }
  // Volatility is not reset here, because DailyDrift takes its number of draws from it even in a
  // closed slot.
  c.active = 0;
  c.sectorIndex = 0;
  c.overvaluedStreak = 0;
  c.price = 100;
  c.dividendTrend = 0;
}

void BonusDividend(Game& g, int slot) {
  GameState& s = g.state;
  const CompanySlot& c = s.slots[slot];
  SetColour(g.console, kGoodNewsColour);
  const float bonus = c.dividend / 3;
  EndLine(g.console);
  PrintText(g.console, c.companyName);
  PrintText(g.console, " pay a bonus dividend of ");
  PrintFormatted(g.console, "##.#", bonus);
  PrintText(g.console, " p");
  EndLine(g.console);
  // Each holder gets the unrounded bonus on every share; the pence fraction
  // of the new total is dropped, for holders and others alike.
  for (int p = 1; p <= s.numPlayers; ++p) {
    Player& player = s.players[p];
    player.money =
        static_cast<float>(player.money + static_cast<double>(s.holdings[slot][p]) * bonus);
    // With 100 pence, ten shares and a dividend of 2, the total of 106.67 becomes 106.
    player.money = std::floor(player.money);
  }
}

bool BankruptcyCheck(Game& g, int slot) {
  GameState& s = g.state;
  CompanySlot& c = s.slots[slot];
  // The lower the price and the higher the volatility, the more draws fail. At volatility 4 a
  // company fails on a draw up to 34 below 70 pence, 28 from 70 to 72, 23 above 72 and 21 above
  // 75, where both additions apply.
  int t = DrawNumber(g.console, 100);
  if (c.price < 70) t = t - 6;
  if (c.price > 75) t = t + 2;
  if (c.price > 72) t = t + 5;
  t = t - c.volatility;
  if (t > 24) return false;

  SetColour(g.console, kBadNewsColour);
  EndLine(g.console);
  PrintText(g.console, c.companyName);
  PrintText(g.console, " goes bankrupt!!!");
  EndLine(g.console);
  c.sectorIndex = 0;
  c.active = 0;
  // The shareholders lose everything, without payment.
  for (int p = 1; p <= s.numPlayers; ++p) {
    if (s.holdings[slot][p] == 0) continue;
    PrintText(g.console, "(Bad news for ");
    PrintText(g.console, s.players[p].playerName);
    PrintText(g.console, "...)");
    EndLine(g.console);
    s.holdings[slot][p] = 0;
  }
  return true;
}

}  // namespace tickerhouse
