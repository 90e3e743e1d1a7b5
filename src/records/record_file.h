// Record files: line reading that never fails, CR LF writing, atomic replace.
// Lines are code page 437 in memory and UTF-8 on disk; a line that is not
// valid UTF-8 is read as code page 437 (files of older editions).
#pragma once

#include <string>
#include <vector>

struct Game;

// The file system calls a save goes through, so a test can make any of them
// fail. Each returns what the POSIX call of the same name returns.
class FileOps {
 public:
  virtual ~FileOps() = default;
  virtual int Open(const char* path, int flags, int mode);
  virtual long Write(int fd, const void* data, unsigned long size);
  virtual int Fsync(int fd);
  virtual int Close(int fd);
  virtual int Rename(const char* from, const char* to);
  virtual int Unlink(const char* path);
};

// The path of a record file in the game's data folder.
std::string RecordPath(const Game& g, const std::string& fileName);

// Every line of the file, split at LF with one trailing CR removed; a missing
// or unreadable file gives no lines.
std::vector<std::string> ReadRecordLines(const std::string& path);

// Writes the lines with CR LF to a temporary file beside `path`, flushes it to
// disk and renames it over `path`. On failure the old file stands, the
// temporary is gone, and `error` says why.
bool WriteRecordFile(FileOps* ops, const std::string& path, const std::vector<std::string>& lines,
                     std::string* error);

// Item n (from 1) of a record file's lines: a text with its leading blanks
// dropped (commas and all, cut at 255 characters), or a number by
// TextNumber. A missing line, or a number beyond the float range, gives ""
// or 0.
std::string RecordText(const std::vector<std::string>& lines, int n);
float RecordNumber(const std::vector<std::string>& lines, int n);
// A number as a record file holds it: the number text form, trailing blank
// included.
std::string RecordNumberLine(float value);

// Saves a record file of the game: on failure shows "Could not save FILE:
// REASON" in colour 12 and marks the game so that it exits with status 4.
void SaveRecordFile(Game& g, const std::string& fileName, const std::vector<std::string>& lines);
