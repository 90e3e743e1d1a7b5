// A sink that keeps each write it is handed apart, as the pieces a file or
// a pipe would be sent: a frame written in pieces shows as several.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/text_io.h"

namespace tickerhouse {

class WriteRecorder : public TextSink {
 public:
  std::vector<std::string> writes;

  void Write(std::string_view text) override { writes.emplace_back(text); }
};

}  // namespace tickerhouse
