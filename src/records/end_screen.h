#pragma once

struct Game;

void EndScreen(Game& g);
