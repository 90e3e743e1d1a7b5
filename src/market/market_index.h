#pragma once

struct Game;

// Stores the index of the day that just ended as indexHistory[day].
void ComputeIndex(Game& g);
