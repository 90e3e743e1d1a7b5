// The small routines that several screens share.
#pragma once

#include <string>

namespace tickerhouse {

struct Console;

// Waits, polling the clock; a pass of midnight shows "Timing Error! Game
// continues." in the warning colour and starts the wait again.
void DelaySeconds(Console& con, float seconds);
// An empty row, then "Press RETURN to continue" in the text colour; any line ends it.
// An end of input throws InputEnded.
void PressReturn(Console& con);
// Asks until the answer is exactly "Y" or "N". An end of input throws
// InputEnded.
std::string AskYesNo(Console& con);
// 80 dashes, each in colourA or colourB at random (80 draws); leaves the text colour.
void ColourStripe(Console& con, int colourA, int colourB);

}  // namespace tickerhouse
