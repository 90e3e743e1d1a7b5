#include "market/company_lifecycle.h"
#include "game/game.h"

// Not built yet.
void NewCompany(Game&, int) {}
void NewUnitTrust(Game&, int) {}
void BuyBackAndClose(Game&, int) {}
void BonusDividend(Game&, int) {}
bool BankruptcyCheck(Game&, int) { return false; }
const std::string& RandomSurname(Game& g) { return g.state.surnames[1]; }
