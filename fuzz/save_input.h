// A fuzz input as a saved game: the save's text, then, after a NUL byte (no
// save holds one), the text of its index file. The save is resealed as an
// editor with the format at hand would: its line count and checksum made
// right, so that the mutations reach the fields and not only the checksum.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "flow/save_format.h"
#include "store/record_file.h"

namespace tickerhouse {

struct SaveInput {
  std::string_view text;
  std::string_view index;

  SaveInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = input.find('\0');
    text = input.substr(0, nul);
    index = nul == std::string_view::npos ? "" : input.substr(nul + 1);
  }
};

namespace resealing {

inline bool IsLineEnd(char ch) {
  return ch == '\n' || ch == '\r';
}

// Where the closing three lines of `text` begin (its size when its last
// line is not the closing one): the bytes before stay as they are.
inline std::size_t ClosingLinesStart(std::string_view text) {
  std::size_t end = text.size();
  // A line end after the last line.
  if (end > 0 && text[end - 1] == '\n') --end;
  if (end > 0 && text[end - 1] == '\r') --end;
  std::size_t start = end;
  for (int k = 0; k < 3; ++k) {
    if (k > 0) {
      if (start == 0) return text.size();
      // The line end before the line found last.
      end = start - 1;
      if (end > 0 && text[end] == '\n' && text[end - 1] == '\r') --end;
    }
    start = end;
    while (start > 0 && !IsLineEnd(text[start - 1])) --start;
    if (k == 0 && text.substr(start, end - start) != "end of saved game") return text.size();
  }
  return start;
}

}  // namespace resealing

// `text` with its closing three lines (if it has them) made anew: the line
// count and the checksum of the lines before as a save reads them, and the
// closing line. `out` keeps its buffer from one input to the next. Gives the
// checksum of the lines kept, a cheap hash of the input.
inline std::uint64_t Reseal(std::string_view text, std::string& out) {
  const std::string_view kept = text.substr(0, resealing::ClosingLinesStart(text));
  std::size_t n = 0;
  std::uint64_t hash = kChecksumStart;
  RecordLineReader lines(kept, kMaxSaveBytes);
  lines.ForEach([&](std::string_view line) {
    hash = AddToChecksum(hash, line);
    ++n;
    return true;
  });
  out.assign(kept);
  if (!out.empty() && !resealing::IsLineEnd(out.back())) out += "\r\n";
  char line[40];
  std::snprintf(line, sizeof line, "lines %zu", n + 3);
  out.append(line).append("\r\n");
  const std::uint64_t check = AddToChecksum(hash, line);
  std::snprintf(line, sizeof line, "check %016llx", static_cast<unsigned long long>(check));
  out.append(line).append("\r\nend of saved game\r\n");
  return hash;
}

}  // namespace tickerhouse
