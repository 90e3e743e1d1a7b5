// A record file's lines as a whole, and its items by number: what tests
// look at, where the game reads a line at a time.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "store/record_file.h"
#include "store/store.h"

namespace tickerhouse {

// The first `maxLines` lines of a record file, as the game reads them (a
// missing file, or anything but a plain file, gives none). Lines past them
// are not even split.
inline std::vector<std::string> ReadRecordLines(Store& store, const std::string& folder,
                                                const std::string& name, std::size_t maxLines) {
  RecordLineReader reader(store, folder, name, kMaxReadBytes, maxLines);
  std::vector<std::string> lines;
  std::string line;
  while (reader.Next(&line)) lines.push_back(line);
  return lines;
}

// Item n (from 1) of the lines, as RecordText and RecordNumber read a line;
// a missing line gives "" or 0.
inline std::string RecordText(const std::vector<std::string>& lines, int n) {
  if (n < 1 || n > static_cast<int>(lines.size())) return "";
  return std::string(RecordText(lines[n - 1]));
}
inline float RecordNumber(const std::vector<std::string>& lines, int n) {
  if (n < 1 || n > static_cast<int>(lines.size())) return 0;
  return RecordNumber(lines[n - 1]);
}

}  // namespace tickerhouse
