#pragma once

struct Game;

// The News screen: bankruptcies, foundings, buy-backs, the sixteen events,
// the daily drift, the records of the day, then "Press RETURN to continue".
void DailyNews(Game& g);
