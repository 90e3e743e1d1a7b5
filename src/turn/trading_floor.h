#pragma once

struct Game;

void TradingFloorScreen(Game& g);
