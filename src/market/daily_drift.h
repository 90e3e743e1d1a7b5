#pragma once

struct Game;

// Every slot's random price and trend steps, the day's dividend, the caps and
// the floors. True when it printed a line.
bool DailyDrift(Game& g);
