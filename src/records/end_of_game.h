#pragma once

struct Game;

void EndOfGameResults(Game& g);
