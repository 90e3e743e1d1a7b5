// How companies come and go: founding a company or a unit trust in a free
// slot, the buy-back that closes an overvalued one, the bonus dividend and
// the bankruptcy test.
#pragma once

namespace tickerhouse {

struct Game;

// Fill a free slot and show nothing on the screen (the news shows the
// founding line).
void NewCompany(Game& g, int slot);    // three random draws: sector, surname, volatility
void NewUnitTrust(Game& g, int slot);  // two random draws: surname, volatility
// Pays every holder a penny below the price and closes the slot. Shows its
// line in the bad news colour.
void BuyBackAndClose(Game& g, int slot);
// A third of the dividend on every share. Shows its line in the good news colour.
void BonusDividend(Game& g, int slot);
// One random draw; true when the company failed, and then it shows the
// failure in the bad news colour and leaves that colour. A company that stands shows
// nothing on the screen.
bool BankruptcyCheck(Game& g, int slot);

}  // namespace tickerhouse
