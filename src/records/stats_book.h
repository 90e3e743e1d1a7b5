#pragma once

#include <string>

struct Game;

void LoadStats(Game& g);
void SaveStats(Game& g);
// Sets slot k to value, held by name, two blanks and the current year.
void RecordStat(Game& g, int k, float value, const std::string& name);
void ShowStatistics(Game& g);
