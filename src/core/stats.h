// The statistics book in memory: the records the rules set during play.
#pragma once

#include <string>

struct Game;

// Sets slot k to value, held by name, two blanks and the current year.
void RecordStat(Game& g, int k, float value, const std::string& name);
