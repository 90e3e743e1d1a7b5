/*
 * Cuts the answer out of a typed line: text by its quotes or first comma, numbers through
 * TextNumber.
 */
#include "base/answer_rules.h"

#include "base/number_text.h"

namespace tickerhouse {

std::string TextAnswer(std::string_view line) {
  std::size_t start = 0;
  while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
  line.remove_prefix(start);
  if (!line.empty() && line.front() == '"') {
    line.remove_prefix(1);
    return std::string(line.substr(0, line.find('"')));  // unclosed: the rest
  }
  // Without a comma, find gives npos and substr takes the whole rest.
  return std::string(line.substr(0, line.find(',')));
}

float NumberAnswer(std::string_view line) {
  return TextNumber(line);
}

}  // namespace tickerhouse
