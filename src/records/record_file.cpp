#include "records/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "console/cp437.h"
#include "console/number_text.h"
#include "console/screen.h"
#include "core/game.h"

namespace {

// A record line is a name or a number; a saved game's longest line is far
// shorter. Anything beyond this is damage and is dropped, so a huge or binary
// file costs no more memory than its line count.
constexpr std::size_t kMaxKeptLineBytes = 1 << 16;

// A record file is a few kilobytes; reading stops here whatever the file.
constexpr std::size_t kMaxReadBytes = std::size_t{64} << 20;

constexpr int kTempAttempts = 100;

// Longer than any name or holder the game writes (a typed line holds 255);
// a longer one is damage, and would only scroll the tables off the screen.
constexpr std::size_t kMaxRecordText = 255;

// Cuts a line that grew past the limit back to the start of a character, so
// that a cut never turns a valid UTF-8 line into an invalid one.
void CutToLimit(std::string& line) {
  if (line.size() <= kMaxKeptLineBytes) return;
  std::size_t end = kMaxKeptLineBytes;
  // A character is at most 4 bytes; bytes of an older edition's line may
  // look like continuations, so never back off further than that.
  for (int back = 0; back < 3 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80; ++back)
    --end;
  line.resize(end);
}

std::string LineToCp437(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // A line that is not UTF-8 comes from an older edition: its bytes are
  // already code page 437.
  if (!IsValidUtf8(line)) return line;
  return Utf8ToCp437(line);
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool WriteAll(FileOps& ops, int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const long n = ops.Write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

int FileOps::Open(const char* path, int flags, int mode) {
  return ::open(path, flags, mode);
}
long FileOps::Write(int fd, const void* data, unsigned long size) {
  return ::write(fd, data, size);
}
int FileOps::Fsync(int fd) {
  return ::fsync(fd);
}
int FileOps::Close(int fd) {
  return ::close(fd);
}
int FileOps::Rename(const char* from, const char* to) {
  return ::rename(from, to);
}
int FileOps::Unlink(const char* path) {
  return ::unlink(path);
}

std::string RecordPath(const Game& g, const std::string& fileName) {
  if (g.dataDir.empty()) return fileName;
  return g.dataDir + "/" + fileName;
}

std::vector<std::string> ReadRecordLines(const std::string& path) {
  std::vector<std::string> lines;
  // Only a plain file is read: a folder, a pipe or a device in its place
  // reads as a missing file instead of blocking or never ending.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return lines;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return lines;
  }
  std::string line;
  bool open = false;  // a line has begun and has not met its LF
  std::size_t total = 0;
  char buffer[1 << 14];
  while (total < kMaxReadBytes) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    total += static_cast<std::size_t>(got);
    for (ssize_t i = 0; i < got; ++i) {
      const char ch = buffer[i];
      if (ch == '\n') {
        CutToLimit(line);
        lines.push_back(LineToCp437(std::move(line)));
        line.clear();
        open = false;
        continue;
      }
      open = true;
      // Keep one byte past the limit so the cut can tell where a character
      // ends; the rest of an overlong line is dropped.
      if (line.size() <= kMaxKeptLineBytes) line.push_back(ch);
    }
  }
  ::close(fd);
  if (open) {
    CutToLimit(line);
    lines.push_back(LineToCp437(std::move(line)));
  }
  return lines;
}

std::string RecordText(const std::vector<std::string>& lines, int n) {
  if (n < 1 || n > static_cast<int>(lines.size())) return "";
  const std::string& line = lines[n - 1];
  const std::size_t start = line.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  return line.substr(start, kMaxRecordText);
}

float RecordNumber(const std::vector<std::string>& lines, int n) {
  if (n < 1 || n > static_cast<int>(lines.size())) return 0;
  // A number beyond the float range is damage; kept, it would be written as
  // a text that no longer reads back as a number.
  const float value = TextNumber(lines[n - 1]);
  return std::isfinite(value) ? value : 0;
}

std::string RecordNumberLine(float value) {
  return NumberText(value) + " ";
}

bool WriteRecordFile(FileOps* ops, const std::string& path, const std::vector<std::string>& lines,
                     std::string* error) {
  FileOps real;
  FileOps& fs = ops != nullptr ? *ops : real;
  std::string data;
  for (const std::string& line : lines) {
    data += Cp437ToUtf8(line);
    data += "\r\n";
  }

  // The temporary stands beside the file, so the rename never crosses a file
  // system; O_EXCL never follows or reuses what someone else left there.
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < kTempAttempts && fd < 0; ++attempt) {
    temp = path + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(attempt);
    fd = fs.Open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  auto fail = [&](bool opened) {
    const int saved = errno;
    if (opened) {
      if (fd >= 0) fs.Close(fd);
      fs.Unlink(temp.c_str());
    }
    if (error != nullptr) *error = std::strerror(saved);
    return false;
  };
  if (fd < 0) return fail(false);
  if (!WriteAll(fs, fd, data)) return fail(true);
  if (fs.Fsync(fd) != 0) return fail(true);
  const int closed = fs.Close(fd);
  fd = -1;
  if (closed != 0) return fail(true);
  if (fs.Rename(temp.c_str(), path.c_str()) != 0) return fail(true);

  // The new name is on disk once the folder is; a folder that cannot be
  // synced leaves the file in place all the same.
  const int dir = fs.Open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (dir >= 0) {
    fs.Fsync(dir);
    fs.Close(dir);
  }
  return true;
}

void SaveRecordFile(Game& g, const std::string& fileName, const std::vector<std::string>& lines) {
  const std::string path = RecordPath(g, fileName);
  std::string reason;
  if (WriteRecordFile(g.fileOps, path, lines, &reason)) return;
  SetColour(g.console, 12);
  PrintText(g.console, "Could not save " + Utf8ToCp437(path) + ": " + Utf8ToCp437(reason));
  EndLine(g.console);
  g.saveFailed = true;
}
