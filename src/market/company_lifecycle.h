#pragma once

#include <string>

struct Game;

void NewCompany(Game& g, int slot);      // three draws: sector, surname, volatility
void NewUnitTrust(Game& g, int slot);    // two draws: surname, volatility
void BuyBackAndClose(Game& g, int slot);
void BonusDividend(Game& g, int slot);
// One draw; true when the company failed, and then it draws the failure in
// colour 12 and leaves that colour. A company that stands draws nothing.
bool BankruptcyCheck(Game& g, int slot);
