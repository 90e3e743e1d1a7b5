#include "flow/day_loop.h"

#include "console/screen.h"
#include "core/game.h"
#include "core/screen_routines.h"
#include "flow/game_end.h"
#include "flow/game_in_play.h"
#include "flow/saved_game.h"
#include "market/daily_news.h"
#include "market/market_index.h"
#include "records/end_screen.h"
#include "turn/dividend_awards.h"
#include "turn/trading_dialogue.h"
#include "turn/trading_floor.h"

namespace tickerhouse {

namespace {

constexpr int kStopNowColour = kGoodNewsColour + kBlink;
constexpr int kFirstStopDay = 12;

bool ExtraTableDay(int day) {
  return day == 28 || day == 56;
}

// One trading day. The save comes first, so a game resumed from it starts
// this very day again: the screen not yet cleared, the day not yet counted.
void PlayDay(GameInPlay& g) {
  GameState& s = g.state;
  AutosaveGame(g);
  ClearScreen(g.console);
  ++s.day;
  // Each player's floor is shown over the previous player's turn.
  for (int p = 1; p <= s.numPlayers; ++p) {
    ComputeYields(s);
    TradingFloorScreen(g);
    PlayerTrade(g, p);
  }
  DailyNews(g);
  ComputeIndex(g);
}

// After the dividend day: the payment, the day-28/56 message and, on every
// other dividend day from day 12, the stop question (both below the awards'
// pause).
void EndPeriod(Game& g) {
  GameState& s = g.state;
  Console& con = g.console;
  DividendAwards(g);
  if (ExtraTableDay(s.day)) {
    // Day 56 asks again although day 52 asked.
    s.askedLastRound = 0;
    SetColour(con, kStopNowColour);
    PrintText(con, "STOP NOW! For an extra hi-score table!");
    EndLine(con);
  }
  if (s.day >= kFirstStopDay && s.askedLastRound == 0) {
    AskStop(g);
    s.askedLastRound = 1;
  } else {
    s.askedLastRound = 0;
  }
}

}  // namespace

void DayLoop(GameInPlay& g, bool resumed) {
  GameState& s = g.state;
  // A resumed game goes on inside the period its save was taken in.
  bool midPeriod = resumed && s.daysToDividend >= 0 && s.daysToDividend < kDaysPerPeriod;
  // The players can stop only after a dividend day, so this is tested only
  // before each period.
  while (s.quitRequested == 0) {
    if (!midPeriod) s.daysToDividend = kDaysPerPeriod - 1;
    midPeriod = false;
    // The last day of the period, at 0, is the dividend day.
    for (; s.daysToDividend >= 0; --s.daysToDividend) PlayDay(g);
    EndPeriod(g);
  }
  EndOfGame(g);
  EndScreen(g);
}

void AskStop(Game& g) {
  Console& con = g.console;
  SetColour(con, kTextColour);
  EndLine(con);
  PrintText(con, "Do you want to stop yet (Y/N)");
  EndLine(con);
  if (AskYesNo(con) == "Y") {
    // The save stays until the records stand: a game cut off in the results
    // is offered again.
    g.state.quitRequested = 1;
  }
}

}  // namespace tickerhouse
