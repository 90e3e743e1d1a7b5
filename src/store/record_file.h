// Record files: the one line splitter, reading that never fails, CR LF
// writing with atomic replace (whole, or beside the old file for a
// transaction), the data folder check and its dead temporary files. It knows
// files, not games: it takes a folder and a file name,
// returns a Status and prints nothing. Lines are code page 437 in memory and
// UTF-8 on disk; a line that is not valid UTF-8 is read as code page 437
// (files of older editions).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/status.h"
#include "store/store.h"

namespace tickerhouse {

// Takes a file's bytes in pieces and cuts them into lines: a line ends at LF,
// CR LF or a lone CR, and a last line without an end counts too. Only the
// first `maxLines` lines are kept, each cut to kMaxLineBytes (at the start of
// a character); the rest is read and dropped.
class LineSplitter {
 public:
  explicit LineSplitter(std::size_t maxLines);
  // Lines are handed to `*take` as they are complete instead of being kept
  // (a line of these bytes is seen where it stands, with no copy made);
  // `take` returns false when it wants no more.
  using Take = std::function<bool(std::string_view)>;
  LineSplitter(std::size_t maxLines, const Take* take)
      : maxLines_(maxLines), take_(take), wanted_(maxLines > 0) {}
  // From here on, lines go to `*take`.
  void HandTo(const Take* take) { take_ = take; }
  // False once the lines wanted are all complete: no more bytes are needed.
  bool Feed(std::string_view bytes);
  std::vector<std::string> Finish();

 private:
  void EndLine();
  void Deliver(std::string_view line);
  void DeliverUpperHalf(std::string_view line);
  std::size_t maxLines_;
  const Take* take_ = nullptr;  // null: lines are kept
  std::size_t count_ = 0;       // lines complete so far
  bool wanted_;  // fewer than maxLines_ lines, and take_ has not said it wants no more
  std::vector<std::string> lines_;
  std::string line_;
  bool open_ = false;     // a line has begun and has not met its end
  bool ascii_ = true;     // the line so far has no byte of 128 or above
  bool afterCr_ = false;  // an LF now is the second half of CR LF
};

inline constexpr std::size_t kAllLines = SIZE_MAX;

// The lines of a text, as LineSplitter cuts them.
std::vector<std::string> SplitRecordLines(std::string_view text, std::size_t maxLines = kAllLines);

// A record file is a few kilobytes; reading stops here whatever the file, so
// a huge one costs no more time than this.
inline constexpr std::size_t kMaxReadBytes = std::size_t{64} << 20;

// Reads a record file (or a text in memory) a line at a time, as
// LineSplitter cuts it, holding no more than one piece of it: a long file
// costs the memory of its longest line, never of its length. Reading stops
// after `maxBytes`.
class RecordLineReader {
 public:
  // A file of the folder. Only a plain file is read: anything else gives no
  // lines and an error Status. Lines past the first `maxLines` are never
  // split out of what is read.
  RecordLineReader(Store& store, const std::string& folder, const std::string& name,
                   std::size_t maxBytes = kMaxReadBytes, std::size_t maxLines = kAllLines);
  explicit RecordLineReader(std::string_view text, std::size_t maxBytes = kMaxReadBytes);
  ~RecordLineReader();
  RecordLineReader(const RecordLineReader&) = delete;
  RecordLineReader& operator=(const RecordLineReader&) = delete;

  // OK when the file could be opened and is a plain file; otherwise the
  // reason ("not a plain file", or what the system said).
  const Status& status() const { return status_; }
  // The next line; false after the last.
  bool Next(std::string* line);
  // Every line not yet taken, handed to `take` as it is read (`take`
  // returns false to stop; the view lasts for the call).
  void ForEach(const std::function<bool(std::string_view)>& take);
  // Whether the file went on past `maxBytes` (its lines beyond were not read).
  bool Cut() const { return cut_; }

 private:
  bool ReadPiece();
  std::unique_ptr<ReadableFile> file_;  // null: the text is read
  std::string_view text_;
  std::size_t maxBytes_;
  std::size_t read_ = 0;
  bool ended_ = false;
  bool cut_ = false;
  Status status_;
  std::vector<std::string> ready_;  // lines of the pieces read, taken up to next_
  std::size_t next_ = 0;
  // Lines read are kept in ready_ (ForEach hands them on instead).
  const LineSplitter::Take keep_ = [this](std::string_view line) {
    ready_.emplace_back(line);
    return true;
  };
  LineSplitter splitter_;
};

// The lines of a record file, handed to `take` one at a time as they are
// read, so that a long file costs the memory of one line (`take` returns
// false to stop; the view lasts for the call). Reading never fails: a
// missing file, or anything but a plain file (a folder, a pipe, a device),
// gives no lines.
void ForEachRecordLine(Store& store, const std::string& folder, const std::string& name,
                       const std::function<bool(std::string_view)>& take);

// The text of a record file of these lines: each in UTF-8, ended by CR LF.
std::string RecordFileText(const std::vector<std::string>& lines);
// The same a line at a time, appended to a file's text (a table built
// without a vector of its lines); a number line as RecordNumberLine.
void AppendRecordLine(std::string& text, std::string_view line);
void AppendRecordNumberLine(std::string& text, float value);

// Writes the lines with CR LF to a temporary file beside the file, flushes it
// to disk and renames it over the file. Only a regular file is replaced:
// anything else under the name (or at the end of its links) fails with
// kNotRegular and is left alone. A symbolic link is followed: its
// target is replaced, in the target's folder, and the link stays; only a
// link of this user or of the folder's owner is followed (another player of
// a shared folder cannot point a table at one's own files). The new
// file keeps the old one's permission bits. On failure the old file stands,
// the temporary is gone, and the Status says why.
Status WriteRecordFile(Store& store, const std::string& folder, const std::string& name,
                       const std::vector<std::string>& lines);
// The same for a whole text as RecordFileText or AppendRecordLine make it.
Status WriteRecordText(Store& store, const std::string& folder, const std::string& name,
                       std::string_view text);
// The same for a long file: line i (from 0) of `count` is made only as it is
// written (once each, in order), so the file costs the memory of a piece.
Status WriteRecordFile(Store& store, const std::string& folder, const std::string& name,
                       std::size_t count, const std::function<std::string(std::size_t)>& line);

// What a write says of a name that is, or links to, anything but a regular
// file.
inline constexpr const char* kNotRegular = "not a regular file";

// The first half of a replacement: writes the file's new bytes (`fill`) to a
// temporary beside the file it replaces (the end of its links), synced to
// disk, and gives both paths; the rename is the caller's. Only a regular
// file, or none, is replaced. On failure the temporary is gone.
Status WriteBeside(Store& store, const std::string& folder, const std::string& name,
                   const std::function<Status(WritableFile&)>& fill, std::string* temp,
                   std::string* target);

// Whether the folder can hold the record files: it exists, is a folder and
// can be written. The reason reads after "cannot use the data folder X: ".
Status CheckDataFolder(Store& store, const std::string& folder);

// Removes the temporary files that games which no longer run left in the
// folder (a power cut, SIGKILL); those of running games, and those a journal
// names, stay.
void RemoveDeadTemporaries(Store& store, const std::string& folder);

// A record file's line as an item: a text with its leading blanks dropped
// (commas and all, cut at kMaxLineLength characters, a view into the line),
// or a number by TextNumber (a number beyond the float range gives 0).
std::string_view RecordText(std::string_view line);
float RecordNumber(std::string_view line);
// A number as a record file holds it: the number text form, trailing blank
// included.
std::string RecordNumberLine(float value);

}  // namespace tickerhouse
