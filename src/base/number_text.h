// The text forms of numbers: pure functions, shared by the screen and the
// record files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tickerhouse {

// The number text form without its trailing blank: a sign character (blank or
// "-"), at most 7 significant digits, no 0 before the point, exponent form
// beyond 7 digits before or after the point. NumberText(0.5f) == " .5".
std::string NumberText(float value);
// The same into `text`, with no string made for it; gives its length.
inline constexpr std::size_t kNumberTextBytes = 24;
std::size_t NumberTextChars(float value, char (&text)[kNumberTextBytes]);

// A number through one of the game's format texts ("###", "##.#", "#.##",
// "##.##", "###.##", "####", "#,###", "\x9C#.##", "\x9C##.##"), with "%"
// before a value too wide for the field.
std::string FormattedText(std::string_view format, float value);

// Reads a number from the start of a text, as the nearest double rounded to
// float; no digits give 0, a value beyond the float range gives infinity.
float TextNumber(std::string_view text);

}  // namespace tickerhouse
