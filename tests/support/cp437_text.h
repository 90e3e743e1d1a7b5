// Code page 437 text as one UTF-8 string, for the tests; the game appends it
// to the file it builds (AppendCp437AsUtf8).
#pragma once

#include <string>
#include <string_view>

#include "base/cp437.h"

namespace tickerhouse {

inline std::string Cp437ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendCp437AsUtf8(out, text);
  return out;
}

}  // namespace tickerhouse
