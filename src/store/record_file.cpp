#include "store/record_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "base/cp437.h"
#include "base/limits.h"
#include "base/number_text.h"
#include "store/temporaries.h"

namespace tickerhouse {

namespace {

// A file is written in pieces of about this size.
constexpr std::size_t kWritePieceBytes = 64 * 1024;

// The lines a splitter makes room for at once: more than a table has.
constexpr std::size_t kReservedLines = 128;

constexpr int kTempAttempts = 100;
// Beyond this many links in a row the path is taken to be a loop.
constexpr int kMaxLinkHops = 40;
constexpr const char* kTempMark = ".tmp";
// Every file of the game starts so; no other file of a folder is touched.
constexpr const char* kGameFilePrefix = "TICKR4";

// Cuts a line that grew past the limit back to the start of a character, so
// that a cut never turns a valid UTF-8 line into an invalid one.
void CutToLimit(std::string& line) {
  if (line.size() <= kMaxLineBytes) return;
  std::size_t end = kMaxLineBytes;
  // A character is at most 4 bytes; bytes of an older edition's line may
  // look like continuations, so never back off further than that.
  for (int back = 0; back < 3 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80; ++back)
    --end;
  line.resize(end);
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

FileOps& Real() {
  static FileOps real;
  return real;
}

FileOps& Ops(FileOps* ops) {
  return ops != nullptr ? *ops : Real();
}

Status ErrnoStatus(int error) {
  return Status::Error(std::strerror(error));
}

bool WriteAll(FileOps& ops, int fd, std::string_view data) {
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

// The file a write replaces: the path itself, or the end of its chain of
// symbolic links (which may not exist yet).
Status ResolveLinks(FileOps& fs, std::string* path) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    char target[4096];
    const long n = fs.Readlink(path->c_str(), target, sizeof target);
    if (n <= 0) return Status::OK();  // not a link, or nothing there yet
    if (static_cast<std::size_t>(n) >= sizeof target) return ErrnoStatus(ENAMETOOLONG);
    const std::string to(target, static_cast<std::size_t>(n));
    const std::string folder = FolderOf(*path);
    // As the kernel's protected links in shared folders: a link is followed
    // only when this user or the folder's owner made it.
    struct stat link {};
    struct stat owner {};
    if (fs.Lstat(path->c_str(), &link) != 0 || fs.Stat(folder.c_str(), &owner) != 0) {
      return ErrnoStatus(errno);
    }
    if (link.st_uid != geteuid() && link.st_uid != owner.st_uid) return ErrnoStatus(EACCES);
    *path = to.front() == '/' || path->find('/') == std::string::npos ? to : folder + "/" + to;
  }
  return ErrnoStatus(ELOOP);
}

// The process id of a temporary file's name ("NAME.tmp<pid>-<n>"), or 0.
long TemporaryOwner(const std::string& name) {
  if (name.compare(0, std::strlen(kGameFilePrefix), kGameFilePrefix) != 0) return 0;
  const std::size_t mark = name.rfind(kTempMark);
  if (mark == std::string::npos) return 0;
  const std::size_t dash = name.find('-', mark);
  if (dash == std::string::npos) return 0;
  const std::string pid =
      name.substr(mark + std::strlen(kTempMark), dash - mark - std::strlen(kTempMark));
  const std::string attempt = name.substr(dash + 1);
  auto digits = [](const std::string& s) {
    return !s.empty() && s.size() < 10 && s.find_first_not_of("0123456789") == std::string::npos;
  };
  if (!digits(pid) || !digits(attempt)) return 0;
  return std::stol(pid);
}

}  // namespace

int FileOps::Open(const char* path, int flags, int mode) {
  return ::open(path, flags, mode);
}
long FileOps::Read(int fd, void* data, unsigned long size) {
  return ::read(fd, data, size);
}
long FileOps::Write(int fd, const void* data, unsigned long size) {
  return ::write(fd, data, size);
}
int FileOps::Fstat(int fd, struct stat* info) {
  return ::fstat(fd, info);
}
int FileOps::Fchmod(int fd, mode_t mode) {
  return ::fchmod(fd, mode);
}
int FileOps::Fsync(int fd) {
  return ::fsync(fd);
}
int FileOps::Close(int fd) {
  return ::close(fd);
}
int FileOps::Flock(int fd, int operation) {
  return ::flock(fd, operation);
}
int FileOps::Stat(const char* path, struct stat* info) {
  return ::stat(path, info);
}
int FileOps::Lstat(const char* path, struct stat* info) {
  return ::lstat(path, info);
}
long FileOps::Readlink(const char* path, char* target, unsigned long size) {
  return ::readlink(path, target, size);
}
int FileOps::Rename(const char* from, const char* to) {
  return ::rename(from, to);
}
int FileOps::Unlink(const char* path) {
  return ::unlink(path);
}
std::vector<std::string> FileOps::List(const char* folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder);
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

std::string FolderFile(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder + "/" + name;
}

LineSplitter::LineSplitter(std::size_t maxLines) : maxLines_(maxLines), wanted_(maxLines > 0) {
  // A record file's lines are known in number; a longer file grows as read.
  lines_.reserve(std::min(maxLines, kReservedLines));
}

void LineSplitter::Deliver(std::string_view line) {
  if (take_ != nullptr) {
    wanted_ = (*take_)(line);
  } else {
    lines_.emplace_back(line);
  }
  if (++count_ == maxLines_) wanted_ = false;
}

void LineSplitter::DeliverUpperHalf(std::string_view line) {
  // A line that is not UTF-8 comes from an older edition: its bytes are
  // already code page 437.
  if (IsValidUtf8(line)) {
    Deliver(Utf8ToCp437(line));
  } else {
    Deliver(line);
  }
}

void LineSplitter::EndLine() {
  CutToLimit(line_);
  // A line of ASCII, which most are, reads the same in both.
  if (ascii_) {
    Deliver(line_);
  } else {
    DeliverUpperHalf(line_);
  }
  line_.clear();
  open_ = false;
  ascii_ = true;
}

bool LineSplitter::Feed(std::string_view bytes) {
  const char* at = bytes.data();
  const char* const end = at + bytes.size();
  if (at == end || !wanted_) return wanted_;
  // An LF that opens these bytes is the end of the CR LF that closed the last.
  if (afterCr_ && *at == '\n') ++at;
  afterCr_ = false;
  // The next LF, CR and byte of 128 or above, so that the bytes are searched
  // once for each however many lines they hold.
  const auto find = [end](const char* from, char ch) {
    const void* hit = std::memchr(from, ch, static_cast<std::size_t>(end - from));
    return hit != nullptr ? static_cast<const char*>(hit) : end;
  };
  const auto nextHigh = [end](const char* from) {
    return from + AsciiRunEnd(std::string_view(from, static_cast<std::size_t>(end - from)), 0);
  };
  const char* lf = find(at, '\n');
  const char* cr = find(at, '\r');
  const char* high = nextHigh(at);
  while (at != end) {
    if (lf < at) lf = find(at, '\n');
    if (cr < at) cr = find(at, '\r');
    const char* const stop = std::min(lf, cr);
    const std::size_t length = static_cast<std::size_t>(stop - at);
    bool ascii = true;
    if (stop != at) {
      if (high < at) high = nextHigh(at);
      ascii = high >= stop;
    }
    if (stop != end && !open_ && length <= kMaxLineBytes) {
      // A whole line of these bytes, as most are, is taken where it stands.
      if (ascii) {
        Deliver(std::string_view(at, length));
      } else {
        DeliverUpperHalf(std::string_view(at, length));
      }
    } else {
      if (stop != at) {
        open_ = true;
        ascii_ = ascii_ && ascii;
        // One byte past the limit is kept so the cut can tell where a
        // character ends; the rest of an overlong line is dropped.
        const std::size_t room = kMaxLineBytes + 1 - std::min(line_.size(), kMaxLineBytes + 1);
        line_.append(at, std::min(room, length));
      }
      if (stop == end) break;
      EndLine();
    }
    if (!wanted_) return false;
    at = stop + 1;
    if (*stop == '\r') {
      if (at == end) {
        afterCr_ = true;  // the LF of a CR LF may open the next bytes
        break;
      }
      if (*at == '\n') ++at;
    }
  }
  return wanted_;
}

std::vector<std::string> LineSplitter::Finish() {
  if (open_ && wanted_) EndLine();
  line_.clear();
  open_ = false;
  ascii_ = true;
  return std::move(lines_);
}

std::vector<std::string> SplitRecordLines(std::string_view text, std::size_t maxLines) {
  LineSplitter splitter(maxLines);
  splitter.Feed(text);
  return splitter.Finish();
}

RecordLineReader::RecordLineReader(FileOps* ops, const std::string& folder, const std::string& name,
                                   std::size_t maxBytes, std::size_t maxLines)
    : ops_(&Ops(ops)), maxBytes_(maxBytes), maxLines_(maxLines), splitter_(maxLines, &keep_) {
  // Only a plain file is read: a folder, a pipe or a device in its place
  // reads as a missing file instead of blocking or never ending.
  fd_ = ops_->Open(FolderFile(folder, name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
  if (fd_ < 0) {
    status_ = ErrnoStatus(errno);
    ended_ = true;
    return;
  }
  struct stat info {};
  if (ops_->Fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    status_ = Status::Error("not a plain file");
    ended_ = true;
  }
}

RecordLineReader::RecordLineReader(std::string_view text, std::size_t maxBytes)
    : text_(text), maxBytes_(maxBytes), splitter_(kAllLines, &keep_) {}

RecordLineReader::~RecordLineReader() {
  if (fd_ >= 0) ops_->Close(fd_);
}

bool RecordLineReader::ReadPiece() {
  char buffer[1 << 14];
  // One byte past the limit tells a file that goes on from one that ends
  // there.
  const std::size_t want = std::min(sizeof buffer, maxBytes_ + 1 - read_);
  std::size_t got = 0;
  if (ops_ == nullptr) {
    got = std::min(want, text_.size());
    std::copy_n(text_.data(), got, buffer);
    text_.remove_prefix(got);
  } else {
    long n = 0;
    do {
      n = ops_->Read(fd_, buffer, want);
    } while (n < 0 && errno == EINTR);
    got = n > 0 ? static_cast<std::size_t>(n) : 0;
  }
  if (read_ + got > maxBytes_) {
    cut_ = true;
    got = maxBytes_ - read_;
  }
  read_ += got;
  // A splitter that has all the lines wanted needs no more of the file.
  const bool more = got > 0 && splitter_.Feed(std::string_view(buffer, got));
  if (!more || cut_) {
    splitter_.Finish();
    ended_ = true;
  }
  return got > 0;
}

bool RecordLineReader::Next(std::string* line) {
  while (next_ == ready_.size() && !ended_) {
    // Every line read so far is taken: their places serve the next piece.
    ready_.clear();
    next_ = 0;
    ReadPiece();
  }
  if (next_ == ready_.size()) return false;
  *line = std::move(ready_[next_++]);
  return true;
}

std::vector<std::string> RecordLineReader::Rest() {
  // A record file's lines are known in number; a longer file grows as read.
  ready_.reserve(std::min(maxLines_, kReservedLines));
  while (!ended_) ReadPiece();
  ready_.erase(ready_.begin(), ready_.begin() + static_cast<std::ptrdiff_t>(next_));
  next_ = 0;
  return std::move(ready_);
}

std::vector<std::string> ReadRecordLines(FileOps* ops, const std::string& folder,
                                         const std::string& name, std::size_t maxLines) {
  // A file's lines past these are not even split: a table reads its own
  // lines whatever follows them.
  RecordLineReader reader(ops, folder, name, kMaxReadBytes, maxLines);
  return reader.Rest();
}

void RecordLineReader::ForEach(const std::function<bool(std::string_view)>& take) {
  while (next_ < ready_.size()) {
    if (!take(ready_[next_++])) return;
  }
  // The lines of the rest go straight from the splitter to `take`.
  splitter_.HandTo(&take);
  while (!ended_) ReadPiece();
  splitter_.HandTo(&keep_);
}

void ForEachRecordLine(FileOps* ops, const std::string& folder, const std::string& name,
                       const std::function<bool(std::string_view)>& take) {
  RecordLineReader reader(ops, folder, name);
  reader.ForEach(take);
}

std::string RecordText(const std::vector<std::string>& lines, int n) {
  if (n < 1 || n > static_cast<int>(lines.size())) return "";
  return std::string(RecordText(lines[n - 1]));
}

std::string_view RecordText(std::string_view line) {
  const std::size_t start = line.find_first_not_of(' ');
  if (start == std::string::npos) return {};
  // Longer than any name or holder the game writes; a longer one is damage,
  // and would only scroll the tables off the screen.
  return line.substr(start, kMaxLineLength);
}

float RecordNumber(const std::vector<std::string>& lines, int n) {
  if (n < 1 || n > static_cast<int>(lines.size())) return 0;
  return RecordNumber(lines[n - 1]);
}

namespace {

// A number that is not finite is written as 0, which is what any reader
// makes of it: no table or book ever holds an infinity that no later game
// could beat.
float WrittenNumber(float value) {
  return std::isfinite(value) ? value : 0;
}

}  // namespace

float RecordNumber(std::string_view line) {
  // A number beyond the float range is damage; kept, it would be written as
  // a text that no longer reads back as a number.
  const float value = TextNumber(line);
  return std::isfinite(value) ? value : 0;
}

std::string RecordNumberLine(float value) {
  std::string line = NumberText(WrittenNumber(value));
  line += ' ';
  return line;
}

void AppendRecordLine(std::string& text, std::string_view line) {
  AppendCp437AsUtf8(text, line);
  text.append("\r\n", 2);
}

void AppendRecordNumberLine(std::string& text, float value) {
  // The number text form is ASCII: nothing to convert.
  char number[kNumberTextBytes];
  const std::size_t length = NumberTextChars(WrittenNumber(value), number);
  text.append(number, length).append(" \r\n", 3);
}

std::string RecordFileText(const std::vector<std::string>& lines) {
  std::string text;
  std::size_t size = 0;
  for (const std::string& line : lines) size += line.size() + 2;
  text.reserve(size);  // enough unless a line has upper-half characters
  for (const std::string& line : lines) AppendRecordLine(text, line);
  return text;
}

namespace {

// Writes a temporary beside the file with `fill` (false: it failed, errno
// says why), flushes it to disk and renames it over the file.
Status ReplaceFile(FileOps* ops, const std::string& folder, const std::string& name,
                   const std::function<bool(FileOps&, int)>& fill) {
  FileOps& fs = Ops(ops);
  std::string path = FolderFile(folder, name);
  if (Status resolved = ResolveLinks(fs, &path); !resolved.ok()) return resolved;
  // A file that stands keeps who may read and write it.
  struct stat old {};
  const bool keepMode = fs.Stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);

  // The temporary stands beside the file, so the rename never crosses a file
  // system; O_EXCL never follows or reuses what someone else left there.
  std::string temp;
  int fd = -1;
  int ticket = -1;
  for (int attempt = 0; attempt < kTempAttempts && fd < 0; ++attempt) {
    temp.assign(path).append(kTempMark).append(std::to_string(getpid()));
    temp.append("-").append(std::to_string(attempt));
    ticket = WatchTemporaryFile(temp.c_str());
    fd = fs.Open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) UnwatchTemporaryFile(ticket);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return ErrnoStatus(errno);
  // However this ends before the rename, a failed call or an exception on
  // the way to main, the temporary goes with it.
  struct Pending {
    FileOps& fs;
    const std::string& temp;
    int& fd;
    int ticket;
    bool renamed = false;
    ~Pending() {
      const int saved = errno;
      if (!renamed) {
        if (fd >= 0) fs.Close(fd);
        fs.Unlink(temp.c_str());
      }
      UnwatchTemporaryFile(ticket);
      errno = saved;
    }
  } pending{fs, temp, fd, ticket};
  auto fail = [] { return ErrnoStatus(errno); };
  if (keepMode && fs.Fchmod(fd, old.st_mode & 0777) != 0) return fail();
  if (!fill(fs, fd)) return fail();
  if (fs.Fsync(fd) != 0) return fail();
  const int closed = fs.Close(fd);
  fd = -1;
  if (closed != 0) return fail();
  if (fs.Rename(temp.c_str(), path.c_str()) != 0) return fail();
  pending.renamed = true;

  // The new name is on disk once the folder is; a folder that cannot be
  // synced leaves the file in place all the same.
  const int dir = fs.Open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (dir >= 0) {
    fs.Fsync(dir);
    fs.Close(dir);
  }
  return Status::OK();
}

// Writes the text that `append` gives for each line, a piece at a time: a
// long file costs the memory of one piece.
Status WriteLines(FileOps* ops, const std::string& folder, const std::string& name,
                  std::size_t count, const std::function<void(std::size_t, std::string&)>& append) {
  return ReplaceFile(ops, folder, name, [&](FileOps& fs, int fd) {
    std::string data;
    for (std::size_t i = 0; i < count; ++i) {
      append(i, data);
      data.append("\r\n", 2);
      if (data.size() >= kWritePieceBytes || i + 1 == count) {
        if (!WriteAll(fs, fd, data)) return false;
        data.clear();
      }
    }
    return true;
  });
}

}  // namespace

Status WriteRecordText(FileOps* ops, const std::string& folder, const std::string& name,
                       std::string_view text) {
  return ReplaceFile(ops, folder, name,
                     [text](FileOps& fs, int fd) { return WriteAll(fs, fd, text); });
}

Status WriteRecordFile(FileOps* ops, const std::string& folder, const std::string& name,
                       const std::vector<std::string>& lines) {
  return WriteLines(ops, folder, name, lines.size(), [&lines](std::size_t i, std::string& text) {
    AppendCp437AsUtf8(text, lines[i]);
  });
}

Status WriteRecordFile(FileOps* ops, const std::string& folder, const std::string& name,
                       std::size_t count, const std::function<std::string(std::size_t)>& line) {
  return WriteLines(ops, folder, name, count, [&line](std::size_t i, std::string& text) {
    AppendCp437AsUtf8(text, line(i));
  });
}

Status CheckDataFolder(const std::string& folder) {
  const std::string path = folder.empty() ? "." : folder;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return ErrnoStatus(errno);
  if (!S_ISDIR(info.st_mode)) return ErrnoStatus(ENOTDIR);
  // With the effective ids, which the writes use (a game installed setgid to
  // share its tables).
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return ErrnoStatus(errno);
  return Status::OK();
}

void RemoveDeadTemporaries(FileOps* ops, const std::string& folder) {
  FileOps& fs = Ops(ops);
  for (const std::string& name : fs.List(folder.empty() ? "." : folder.c_str())) {
    const long pid = TemporaryOwner(name);
    if (pid <= 0 || pid == getpid()) continue;
    // EPERM: the process runs, as another user.
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    fs.Unlink(FolderFile(folder, name).c_str());
  }
}

FolderLock::~FolderLock() {
  if (fd_ < 0) return;
  // Removed while still held: a game waiting on this file finds it gone and
  // opens a new one, so no lasting file is left in the folder.
  ops_->Unlink(path_.c_str());
  ops_->Close(fd_);  // closing the last descriptor unlocks
  UnwatchTemporaryFile(ticket_);
}

Status FolderLock::Lock(FileOps* ops, const std::string& folder) {
  ops_ = &Ops(ops);
  path_ = FolderFile(folder, kLockFile);
  for (;;) {
    // Read-only is enough for flock, and lets every player of a shared
    // folder open a lock file that another of them created.
    const int fd = ops_->Open(path_.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return ErrnoStatus(errno);
    if (ops_->Flock(fd, LOCK_EX) != 0) {
      const int saved = errno;
      ops_->Close(fd);
      if (saved == EINTR) continue;
      return ErrnoStatus(saved);
    }
    // The lock counts only if the file is still the one under that name: the
    // game before may have removed it while this one waited.
    struct stat held {};
    struct stat named {};
    if (ops_->Fstat(fd, &held) == 0 && ops_->Stat(path_.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      fd_ = fd;
      // An ending signal removes it too, as its holder would; a game waiting
      // on it then takes a new one. (One that only waits must leave it.)
      ticket_ = WatchTemporaryFile(path_.c_str());
      return Status::OK();
    }
    ops_->Close(fd);
  }
}

}  // namespace tickerhouse
