#include "store/record_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "base/cp437.h"
#include "base/limits.h"
#include "base/number_text.h"
#include "store/transaction.h"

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

Status ErrnoStatus(int error) {
  return Status::Error(std::strerror(error));
}

// The file a write replaces: the path itself, or the end of its chain of
// symbolic links (which may not exist yet).
Status ResolveLinks(Store& store, std::string* path) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    std::string to;
    // Not a link, or nothing there yet.
    if (!store.ReadLink(*path, &to).ok() || to.empty()) return Status::OK();
    const std::string folder = FolderOf(*path);
    // As the kernel's protected links in shared folders: a link is followed
    // only when this user or the folder's owner made it.
    FileInfo link;
    FileInfo owner;
    if (Status got = store.Info(*path, false, &link); !got.ok()) return got;
    if (Status got = store.Info(folder, true, &owner); !got.ok()) return got;
    if (link.owner != store.UserId() && link.owner != owner.owner) return ErrnoStatus(EACCES);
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

RecordLineReader::RecordLineReader(Store& store, const std::string& folder, const std::string& name,
                                   std::size_t maxBytes, std::size_t maxLines)
    : maxBytes_(maxBytes), splitter_(maxLines, &keep_) {
  // Only a plain file is read: a folder, a pipe or a device in its place
  // reads as a missing file instead of blocking or never ending.
  status_ = store.OpenForReading(FolderFile(folder, name), &file_);
  if (!status_.ok()) ended_ = true;
}

RecordLineReader::RecordLineReader(std::string_view text, std::size_t maxBytes)
    : text_(text), maxBytes_(maxBytes), splitter_(kAllLines, &keep_) {}

RecordLineReader::~RecordLineReader() = default;

bool RecordLineReader::ReadPiece() {
  char buffer[1 << 14];
  // One byte past the limit tells a file that goes on from one that ends
  // there.
  const std::size_t want = std::min(sizeof buffer, maxBytes_ + 1 - read_);
  std::size_t got = 0;
  if (file_ == nullptr) {
    got = std::min(want, text_.size());
    std::copy_n(text_.data(), got, buffer);
    text_.remove_prefix(got);
  } else if (!file_->Read(buffer, want, &got).ok()) {
    got = 0;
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

void RecordLineReader::ForEach(const std::function<bool(std::string_view)>& take) {
  while (next_ < ready_.size()) {
    if (!take(ready_[next_++])) return;
  }
  // The lines of the rest go straight from the splitter to `take`.
  splitter_.HandTo(&take);
  while (!ended_) ReadPiece();
  splitter_.HandTo(&keep_);
}

void ForEachRecordLine(Store& store, const std::string& folder, const std::string& name,
                       const std::function<bool(std::string_view)>& take) {
  RecordLineReader reader(store, folder, name);
  reader.ForEach(take);
}

std::string_view RecordText(std::string_view line) {
  const std::size_t start = line.find_first_not_of(' ');
  if (start == std::string::npos) return {};
  // Longer than any name or holder the game writes; a longer one is damage,
  // and would only scroll the tables off the screen.
  return line.substr(start, kMaxLineLength);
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

namespace {}  // namespace

Status WriteBeside(Store& store, const std::string& folder, const std::string& name,
                   const std::function<Status(WritableFile&)>& fill, std::string* temp,
                   std::string* target) {
  std::string path = FolderFile(folder, name);
  if (Status resolved = ResolveLinks(store, &path); !resolved.ok()) return resolved;
  // Only a regular file is ever replaced: a device, a pipe, a socket or a
  // folder under the name (or at the end of its links) is left alone.
  FileInfo old;
  const bool stands = store.Info(path, false, &old).ok();
  if (stands && old.kind != FileKind::kRegular) return Status::Error(kNotRegular);
  // A file that stands keeps who may read and write it.
  const bool keepMode = stands;

  // The temporary stands beside the file, so the rename never crosses a file
  // system; a new file never follows or reuses what someone else left there.
  std::unique_ptr<WritableFile> file;
  Status created;
  for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
    temp->assign(path).append(kTempMark).append(std::to_string(store.ProcessId()));
    temp->append("-").append(std::to_string(attempt));
    created = store.CreateNewFile(*temp, keepMode ? static_cast<int>(old.permissions) : -1, &file);
    if (created.ok()) break;
    // Only a name already taken is worth another try.
    FileInfo taken;
    if (!store.Info(*temp, false, &taken).ok()) break;
  }
  if (!created.ok()) return created;
  // However this ends before the file is whole, a failed call or an
  // exception on the way to main, the temporary goes with it.
  struct Pending {
    Store& store;
    const std::string& temp;
    std::unique_ptr<WritableFile>& file;
    bool whole = false;
    ~Pending() {
      if (whole) return;
      file.reset();
      static_cast<void>(store.Remove(temp));  // gone already, or the folder refuses: nothing to do
    }
  } pending{store, *temp, file};
  if (Status filled = fill(*file); !filled.ok()) return filled;
  if (Status synced = file->Sync(); !synced.ok()) return synced;
  const Status closed = file->Close();
  file.reset();
  if (!closed.ok()) return closed;
  pending.whole = true;
  *target = path;
  return Status::OK();
}

namespace {

// Writes a temporary beside the file with `fill`, flushes it to disk and
// renames it over the file.
Status ReplaceFile(Store& store, const std::string& folder, const std::string& name,
                   const std::function<Status(WritableFile&)>& fill) {
  std::string temp;
  std::string path;
  if (Status written = WriteBeside(store, folder, name, fill, &temp, &path); !written.ok())
    return written;
  if (Status renamed = store.Rename(temp, path); !renamed.ok()) {
    static_cast<void>(store.Remove(temp));  // the old file stands; the temporary must not
    return renamed;
  }
  // The new name is on disk once the folder is; a folder that cannot be
  // synced leaves the file in place all the same.
  static_cast<void>(store.SyncFolder(FolderOf(path)));
  return Status::OK();
}

// Writes the text that `append` gives for each line, a piece at a time: a
// long file costs the memory of one piece.
Status WriteLines(Store& store, const std::string& folder, const std::string& name,
                  std::size_t count, const std::function<void(std::size_t, std::string&)>& append) {
  return ReplaceFile(store, folder, name, [&](WritableFile& file) {
    std::string data;
    for (std::size_t i = 0; i < count; ++i) {
      append(i, data);
      data.append("\r\n", 2);
      if (data.size() >= kWritePieceBytes || i + 1 == count) {
        if (Status written = file.Append(data); !written.ok()) return written;
        data.clear();
      }
    }
    return Status::OK();
  });
}

}  // namespace

Status WriteRecordText(Store& store, const std::string& folder, const std::string& name,
                       std::string_view text) {
  return ReplaceFile(store, folder, name, [text](WritableFile& file) { return file.Append(text); });
}

Status WriteRecordFile(Store& store, const std::string& folder, const std::string& name,
                       const std::vector<std::string>& lines) {
  return WriteLines(store, folder, name, lines.size(), [&lines](std::size_t i, std::string& text) {
    AppendCp437AsUtf8(text, lines[i]);
  });
}

Status WriteRecordFile(Store& store, const std::string& folder, const std::string& name,
                       std::size_t count, const std::function<std::string(std::size_t)>& line) {
  return WriteLines(store, folder, name, count, [&line](std::size_t i, std::string& text) {
    AppendCp437AsUtf8(text, line(i));
  });
}

Status CheckDataFolder(Store& store, const std::string& folder) {
  return store.CheckFolder(folder);
}

void RemoveDeadTemporaries(Store& store, const std::string& folder) {
  std::vector<std::string> names;
  // A folder that cannot be listed has nothing to clear.
  if (!store.List(folder, &names).ok()) return;
  // A journal's files are a dead game's change still to be made.
  const std::vector<std::string> named = JournalPaths(store, folder);
  for (const std::string& name : names) {
    const long pid = TemporaryOwner(name);
    if (pid <= 0 || pid == store.ProcessId() || store.ProcessRuns(pid)) continue;
    if (std::find(named.begin(), named.end(), FolderFile(folder, name)) != named.end()) continue;
    static_cast<void>(store.Remove(FolderFile(folder, name)));  // another start may have been first
  }
}

}  // namespace tickerhouse
