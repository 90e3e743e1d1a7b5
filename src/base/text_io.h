// Where the program's text goes and where its input lines come from: a
// sink takes text, a source gives one line at a time. The program's own
// small seam in place of the C++ streams, whose locale machinery (money,
// time and number parsing for char and wchar_t) would be a sixth of the
// browser's module and is never used.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/status.h"

namespace tickerhouse {

class TextSink {
 public:
  virtual ~TextSink() = default;
  // Sends `text` on at once, as one piece (a frame is built whole and
  // written once). After a failure the sink takes nothing more.
  virtual void Write(std::string_view text) = 0;
  // The first write that failed (a full disk, a closed pipe), or OK.
  virtual Status Fault() const { return Status::OK(); }
};

// Keeps what is written, for messages held until later and for tests.
class StringSink : public TextSink {
 public:
  void Write(std::string_view text) override { text_.append(text); }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

class LineSource {
 public:
  virtual ~LineSource() = default;
  // The next line into `line`, without its LF, and of it no more than
  // `keep` bytes: the rest is read and dropped, so a huge line costs no
  // memory. A last line without LF counts; false, with `line` empty, once
  // no byte is left.
  virtual bool ReadLine(std::size_t keep, std::string* line) = 0;
};

}  // namespace tickerhouse
