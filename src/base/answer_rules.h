// How a typed line becomes an answer: pure functions over code page 437 text.
#pragma once

#include <string>
#include <string_view>

namespace tickerhouse {

// Leading blanks and tabs dropped; a text in double quotes (an unclosed one
// takes the rest of the line); otherwise up to the first comma.
std::string TextAnswer(std::string_view line);

// The number at the start of the line, or 0.
float NumberAnswer(std::string_view line);

}  // namespace tickerhouse
