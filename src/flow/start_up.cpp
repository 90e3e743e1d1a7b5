/*
 * Sets up a new game and its players. StartUp seeds the generator before anything draws from it,
 * and reads the built-in data before it lists companies, whose names take their sector from the
 * game state. The companies are drawn ahead of the title screen, whose stripes use the same
 * generator. The player count then bounds the loop that names the players and hands out their
 * cash.
 */
#include "flow/start_up.h"

#include <cmath>

#include "console/devices.h"
#include "console/input.h"
#include "console/screen.h"
#include "core/builtin_data.h"
#include "core/game.h"
#include "core/screen_routines.h"
#include "market/company_lifecycle.h"
#include "records/stats_book.h"

namespace tickerhouse {

namespace {

constexpr const char* kCreditLine = "- a game of shares, pence and nerves";  // 36 characters
constexpr const char* kIntroText =
    "Wheel and deal on the tickerhouse to earn as much money as possible.  Watch out for days "
    "that dividends are paid on and hope your shares go up and up!";

void AskPlayerCount(Game& g) {
  Console& con = g.console;
  float answer = 0;
  // The range is tested before rounding down: 0.9 is asked again instead of becoming no players,
  // and so is a fraction above kMaxPlayers.
  while (answer < 1 || answer > kMaxPlayers) {
    EndLine(con);
    answer = InputNumber(con, "How many players (1-6):", false);
  }
  g.state.numPlayers = static_cast<int>(std::floor(answer));  // 2.5 players are two
}

void RegisterPlayers(Game& g) {
  Console& con = g.console;
  for (int p = 1; p <= g.state.numPlayers; ++p) {
    Player& player = g.state.players[p];
    while (player.playerName.empty()) {
      SetColour(con, kNameColour);
      EndLine(con);
      player.playerName = InputText(con, "Human Player's Name (That's you, that is):", false);
    }
    // Only a longer name is resized, since resize would pad a shorter one with null characters.
    if (player.playerName.size() > kMaxNameLength) player.playerName.resize(kMaxNameLength);
    player.money = kStartingCash;
  }
}

}  // namespace

void TitleScreen(Game& g) {
  Console& con = g.console;
  ClearScreen(con);
  ColourStripe(con, kLightGreen, kWhite);
  ColourStripe(con, kLightBlue, kYellow);
  EndLine(con);
  PrintSpaces(con, 12);
  PrintText(con, " " + g.state.titleText + "   v");
  PrintNumber(con, g.state.version);
  PrintText(con, kCreditLine);
  EndLine(con);
  EndLine(con);
  ColourStripe(con, kLightBlue, kYellow);
  ColourStripe(con, kLightGreen, kWhite);
  EndLine(con);
  EndLine(con);
  PrintText(con, kIntroText);
  EndLine(con);
}

void StartUp(Game& g, std::uint32_t seed) {
  GameState& s = g.state;
  SeedRandom(g.console, seed);

  s.creditText.clear();
  for (const int code : kCreditCodes) s.creditText.push_back(static_cast<char>(code));
  LoadStats(g);
  ReadBuiltInData(s);

  // Slots 1 to 4 always open with a company; 5 to 8 each with chance 0.18.
  for (int slot = 1; slot <= kSlots; ++slot) {
    // The first four slots skip this draw altogether, so testing the draw first would shift the
    // later draws of the same seed.
    if (slot < 5 || RandomUnit(g.console) > 0.82f) NewCompany(g, slot);
  }

  TitleScreen(g);
  AskPlayerCount(g);
  RegisterPlayers(g);
}

}  // namespace tickerhouse
