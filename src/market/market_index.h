#pragma once

struct Game;

// Stores the index of the day that just ended as indexHistory[day].
void ComputeIndex(Game& g);
// The latest index during the current day: the one stored at the end of the
// day before.
float LatestIndex(const Game& g);
