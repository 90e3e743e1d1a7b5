#pragma once

struct Game;

void DividendAwards(Game& g);
