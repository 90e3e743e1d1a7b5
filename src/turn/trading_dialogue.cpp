#include "turn/trading_dialogue.h"

#include <cmath>
#include <string>

#include "base/cp437.h"
#include "console/input.h"
#include "console/screen.h"
#include "core/game.h"

namespace tickerhouse {

namespace {

constexpr int kFirstDialogueRow = 19;
constexpr int kLastDialogueRow = 23;
constexpr int kDialogueWidth = 70;  // columns 71..80 keep what they hold

// The slot an answer names: the nearest whole number, a half to the even one.
// Anything outside 0..8, or an empty slot, is no choice at all (-1).
int ChosenSlot(const GameState& s, float answer) {
  if (!(answer >= 0 && answer <= kSlots)) return -1;
  const int c = static_cast<int>(std::nearbyint(answer));
  return s.slots[c].active == 1 ? c : -1;
}

}  // namespace

void PlayerTrade(Game& g, int p) {
  Console& con = g.console;
  GameState& s = g.state;
  Player& player = s.players[p];

  for (int row = kFirstDialogueRow; row <= kLastDialogueRow; ++row) {
    Locate(con, row, 1);
    PrintText(con, std::string(kDialogueWidth, ' '));
    EndLine(con);
  }

  Locate(con, kFirstDialogueRow, 1);
  SetColour(con, kTextColour);
  PrintText(con, player.playerName);
  PrintText(con, std::string(" you have ") + kPound);
  PrintFormatted(con, "###.##", static_cast<float>(double(player.money) / 100));
  EndLine(con);

  int c = -1;
  while (c < 0)
    c = ChosenSlot(s, InputNumber(con, "Trade in which shares (1-8) or 0 to pass:", false));
  if (c == 0) return;  // slot 0 is the pass

  const float price = s.slots[c].price;
  float& holding = s.holdings[c][p];
  SetColour(con, SlotColour(s, c));

  // Answers to the buy and sell questions; refusals decide whether the
  // screen is cleared at the end.
  int tries = 0;
  PrintText(con, "You can afford ");
  PrintNumber(con, static_cast<float>(std::floor(double(player.money) / price)));
  PrintText(con, " shares.");
  EndLine(con);

  // A typed quantity beyond the float range reads as infinity; it is refused
  // like any other amount the player cannot cover.
  float bought = 0;
  for (;;) {
    bought = InputNumber(con, "Buy how many (0 to sell)", true);
    ++tries;
    if (std::isfinite(bought) && bought >= 0 && double(price) * bought <= player.money) break;
  }
  player.money = static_cast<float>(double(player.money) - double(bought) * price);
  holding = static_cast<float>(double(holding) + bought);
  if (tries > 3 && bought > 0) ClearScreen(con);
  if (bought > 0) return;

  float sold = 0;
  for (;;) {
    sold = InputNumber(con, "Sell how many", true);
    ++tries;
    if (std::isfinite(sold) && sold >= 0 && sold <= holding) break;
  }
  player.money = static_cast<float>(double(player.money) + double(sold) * price);
  holding = static_cast<float>(double(holding) - sold);
  if (tries > 2) ClearScreen(con);
}

}  // namespace tickerhouse
