// Plain mode: no curses. The screen goes to standard output as text at every
// prompt, and each line of standard input is one answer.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

#include "base/text_io.h"
#include "console/platform.h"

namespace tickerhouse {

class PlainDisplay : public Display {
 public:
  // Notices go to `err`, or nowhere without one.
  explicit PlainDisplay(TextSink& out, TextSink* err = nullptr) : out_(out), err_(err) {}
  void BeforeAnswer(const Screen& screen) override;
  void Notice(std::string_view text) override;

 private:
  TextSink& out_;
  TextSink* err_;
};

// Rows 1 to 25 as UTF-8 glyphs, trailing blanks cut and trailing empty rows
// left out, each row ended by LF, then one empty line. A cell that shows
// nothing on the terminal (black on black) is a blank here too.
std::string PlainScreenText(const Screen& screen);

class PlainKeyboard : public Keyboard {
 public:
  explicit PlainKeyboard(LineSource& in) : in_(in) {}
  Key ReadKey() override;

 private:
  bool ReadLine();
  LineSource& in_;
  std::deque<Key> pending_;
  bool ended_ = false;
};

// The keys one line of input (UTF-8, line end already removed) types.
std::deque<Key> LineKeys(const std::string& line);

}  // namespace tickerhouse
