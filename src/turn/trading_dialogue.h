#pragma once

struct Game;

void PlayerTrade(Game& g, int player);
