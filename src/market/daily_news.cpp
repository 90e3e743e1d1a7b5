#include "market/daily_news.h"
#include "game/game.h"

// Not built yet.
void DailyNews(Game&) {}
