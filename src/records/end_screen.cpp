/*
 * Draws the closing page from top to bottom, then waits at a prompt. Each piece is printed where
 * the one before it ended, so the order of the calls is the layout. The title, version, year and
 * credit come from the game state, which is read but not changed; the rest is fixed text.
 */
#include "records/end_screen.h"

#include <string>

#include "console/input.h"
#include "console/screen.h"
#include "core/game.h"

namespace tickerhouse {

namespace {

void Line(Console& con, const char* text) {
  PrintText(con, text);
  EndLine(con);
}

}  // namespace

void EndScreen(Game& g) {
  const GameState& s = g.state;
  Console& con = g.console;
  ClearScreen(con);

  SetColour(con, kTextColour);
  PrintSpaces(con, 12);
  // The literals carry no blank on the side of a number, so the spacing there is left to
  // PrintNumber.
  PrintText(con, s.titleText);
  PrintText(con, " v");
  PrintNumber(con, s.version);
  PrintText(con, "- made in");
  PrintNumber(con, s.creditYear);
  PrintText(con, "by ");
  PrintText(con, s.creditText);
  EndLine(con);
  EndLine(con);

  SetColour(con, kClosingColour);
  PrintText(con, "Thanks for playing ");
  PrintText(con, s.titleText);
  PrintText(con, " - I hope you enjoyed it.");
  EndLine(con);
  EndLine(con);

  SetColour(con, kHeadingColour);
  Line(con, "Interested in more games?");
  Line(con, "-------------------------");
  Line(con, "Newer versions of this game, and more games besides, are to be had from:");
  Line(con, "the Wickerby Games Exchange, 7 Mallow Yard, Port Amberley");
  EndLine(con);

  // The descriptions line up at column 19, where the third one carries on.
  SetColour(con, kClosingColour);
  const std::size_t column = 16;
  // A title of 10 characters gets 6 blanks, which puts the dash in column 17. One of 16 or more
  // gets a single blank and pushes its description right; without that case a longer title would
  // make the unsigned subtraction wrap to a huge count.
  const std::size_t pad = s.titleText.size() < column ? column - s.titleText.size() : 1;
  PrintText(con, s.titleText + std::string(pad, ' '));
  Line(con, "- buy, sell and outwit the market over the trading days");
  Line(con, "Ferry to Quill  - steer a paddle steamer through fog and tides");
  Line(con, "Lantern Rows    - find a way home through a maze of narrow streets");
  Line(con, "                  before the last lamp on the hill goes out");
  PrintText(con, "");
  EndLine(con);

  SetColour(con, kHeadingColour);
  Line(con, "Disclaimer");
  Line(con, "----------");
  Line(con, "This software is provided 'as is'. I make no warranty,express or implied,");
  Line(con, "of the merchantability of this software or its fitness for any particular");
  Line(con, "purpose. In no circumstances shall I be liable for any damage,loss of profits,");
  Line(con, "or any indirect or consequential loss arising out of the use of this software");
  Line(con,
       "or inability to use this software, even if I have been advised of the possibility of such "
       "loss.");
  EndLine(con);

  SetColour(con, kClosingColour);
  // The reply is dropped: the call only holds the page until it returns.
  InputText(con, "Press [RETURN] to finish", false);
}

}  // namespace tickerhouse
