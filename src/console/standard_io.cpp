/*
 * Carries text over raw descriptors: the sink stops for good at its first fault, while ReadLine
 * cuts lines from one buffer that Fill reloads once it is used up.
 */
#include "console/standard_io.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tickerhouse {

void DescriptorSink::Write(std::string_view text) {
  std::size_t done = 0;
  while (fault_.ok() && done < text.size()) {
    const long n = ::write(fd_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fault_ = Status::Error(std::strerror(errno));
    // A write of 0 sets no errno, and without a fault here the loop would spin.
    if (n == 0) fault_ = Status::Error(std::strerror(ENOSPC));
    if (n > 0) done += static_cast<std::size_t>(n);
  }
}

bool DescriptorLineSource::Fill() {
  while (!ended_) {
    const long n = ::read(fd_, buffer_, sizeof buffer_);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ended_ = true;
      break;
    }
    next_ = 0;
    end_ = static_cast<std::size_t>(n);
    return true;
  }
  return false;
}

bool DescriptorLineSource::ReadLine(std::size_t keep, std::string* line) {
  line->clear();
  bool any = false;
  while (next_ < end_ || Fill()) {
    any = true;
    const char* start = buffer_ + next_;
    const char* stop = buffer_ + end_;
    const char* lf = std::find(start, stop, '\n');
    // With keep 10 and 8 bytes held, room is 2; at 10 it is 0, and the line's rest is consumed but
    // dropped.
    const std::size_t room = keep - std::min(keep, line->size());
    line->append(start, std::min(room, static_cast<std::size_t>(lf - start)));
    if (lf != stop) {
      next_ = static_cast<std::size_t>(lf - buffer_) + 1;
      return true;
    }
    next_ = end_;
  }
  // True for a last line without a newline, false when no byte was left.
  return any;
}

}  // namespace tickerhouse
