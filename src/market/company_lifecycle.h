#pragma once

#include <string>

struct Game;

void NewCompany(Game& g, int slot);      // three draws: sector, surname, volatility
void NewUnitTrust(Game& g, int slot);    // two draws: surname, volatility
void BuyBackAndClose(Game& g, int slot);
void BonusDividend(Game& g, int slot);
bool BankruptcyCheck(Game& g, int slot);  // one draw; true when it failed
