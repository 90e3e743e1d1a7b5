// Numbers and answers from any typed text: the answer rules, the number text
// form and every formatted field must take whatever TextNumber gives.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/answer_rules.h"
#include "base/number_text.h"

using namespace tickerhouse;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const std::string text = TextAnswer(line);
  if (text.size() > line.size()) __builtin_trap();
  const float value = NumberAnswer(line);
  if (std::isnan(value)) __builtin_trap();  // a typed line never gives NaN
  const std::string shown = NumberText(value);
  if (shown.empty() || (shown[0] != ' ' && shown[0] != '-')) __builtin_trap();
  // The number text form reads back to the value within its 7 digits.
  if (std::isfinite(value)) {
    const float back = TextNumber(shown);
    if (std::fabs(back - value) > std::fabs(value) * 1e-6f + 1e-37f) __builtin_trap();
  }
  for (const char* format :
       {"###", "##.#", "#.##", "##.##", "###.##", "####", "#,###", "\x9C#.##", "\x9C##.##"}) {
    if (FormattedText(format, value).empty()) __builtin_trap();
  }
  return 0;
}
