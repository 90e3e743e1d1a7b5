// Input lines from a string, read as a descriptor's are: a line's kept
// bytes, LF removed, a last line without LF counted.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

#include "base/text_io.h"

namespace tickerhouse {

class StringLineSource : public LineSource {
 public:
  explicit StringLineSource(std::string text) : text_(std::move(text)) {}
  bool ReadLine(std::size_t keep, std::string* line) override {
    line->clear();
    if (next_ >= text_.size()) return false;
    std::size_t lf = text_.find('\n', next_);
    if (lf == std::string::npos) lf = text_.size();
    line->assign(text_, next_, std::min(keep, lf - next_));
    next_ = lf + 1;
    return true;
  }

 private:
  std::string text_;
  std::size_t next_ = 0;
};

}  // namespace tickerhouse
