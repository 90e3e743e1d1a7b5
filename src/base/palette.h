// The sixteen colours of the PC text palette, the numbers SetColour takes;
// a colour plus kBlink (16 to 31) blinks. Game code names its colours here.
#pragma once

namespace tickerhouse {

inline constexpr int kBlack = 0;
inline constexpr int kBlue = 1;
inline constexpr int kGreen = 2;
inline constexpr int kCyan = 3;
inline constexpr int kRed = 4;
inline constexpr int kMagenta = 5;
inline constexpr int kBrown = 6;
inline constexpr int kLightGrey = 7;  // ordinary text
inline constexpr int kDarkGrey = 8;
inline constexpr int kLightBlue = 9;
inline constexpr int kLightGreen = 10;
inline constexpr int kLightCyan = 11;
inline constexpr int kLightRed = 12;
inline constexpr int kLightMagenta = 13;
inline constexpr int kYellow = 14;
inline constexpr int kWhite = 15;
inline constexpr int kBlink = 16;

// What the colours mean on the game's screens. A screen names the role; the
// palette above says which colour plays it.
inline constexpr int kTextColour = kLightGrey;       // ordinary text and the prompts
inline constexpr int kGoodNewsColour = kLightGreen;  // a founding, a bonus, the day's news
inline constexpr int kBadNewsColour = kLightRed;  // a failure, a cap, a buy-back, a file not saved
inline constexpr int kWarningColour = kRed;       // a fault of the clock, an empty slot
inline constexpr int kQuietColour = kLightBlue;   // "No news reported."
inline constexpr int kNameColour = kLightGreen;   // a player's name being asked for
inline constexpr int kTitleColour = kLightMagenta;  // a high score table's title
inline constexpr int kResultColour = kYellow;       // a player's result, a table's ranks
inline constexpr int kLabelColour = kLightCyan;     // the statistics book's categories
inline constexpr int kValueColour = kLightBlue;     // the statistics book's records
inline constexpr int kHeadingColour = kGreen;       // the closing screen's headings
inline constexpr int kClosingColour = kCyan;        // the closing screen's text

}  // namespace tickerhouse
