#pragma once

#include <string>

struct Game;

void LoadStats(Game& g);
void SaveStats(Game& g);
// Sets the average profit (slot 7) to the profit total over the player
// count, just before the book is shown; the file keeps the one loaded.
void ComputeAverageProfit(Game& g);
// Draws the statistics screen (it clears the screen first).
void ShowStatistics(Game& g);
