#pragma once

#include <string>

struct Game;

void LoadStats(Game& g);
void SaveStats(Game& g);
void ShowStatistics(Game& g);
