// How companies come and go: founding a company or a unit trust in a free
// slot, the buy-back that closes an overvalued one, the bonus dividend and
// the bankruptcy test.
#pragma once

namespace tickerhouse {

struct Game;

// Fill a free slot and draw nothing on the screen (the news draws the
// founding line).
void NewCompany(Game& g, int slot);    // three random draws: sector, surname, volatility
void NewUnitTrust(Game& g, int slot);  // two random draws: surname, volatility
// Pays every holder a penny below the price and closes the slot. Draws its
// line in colour 12.
void BuyBackAndClose(Game& g, int slot);
// A third of the dividend on every share. Draws its line in colour 10.
void BonusDividend(Game& g, int slot);
// One random draw; true when the company failed, and then it draws the
// failure in colour 12 and leaves that colour. A company that stands draws
// nothing on the screen.
bool BankruptcyCheck(Game& g, int slot);

}  // namespace tickerhouse
