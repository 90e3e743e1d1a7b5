// The limits of a line of text, shared by the keyboard and the files.
#pragma once

#include <cstddef>

namespace tickerhouse {

// A typed answer holds at most this many characters; a name or holder read
// from a record file is cut to it as well.
inline constexpr int kMaxLineLength = 255;

// Of a line read (an input line, a line of a file) only this many bytes are
// kept; the rest is read and dropped, so a huge line costs no memory.
inline constexpr std::size_t kMaxLineBytes = 64 * 1024;

}  // namespace tickerhouse
