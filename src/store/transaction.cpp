#include "store/transaction.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "store/record_file.h"

namespace tickerhouse {

namespace {

constexpr const char* kJournalHead = "tickerhouse journal";
constexpr const char* kBadSuffix = ".bad";
// A journal names a few files; anything longer is not one.
constexpr std::size_t kMaxJournalBytes = 1 << 20;

// FNV-1a, 64 bits: any one byte changed changes it.
std::uint64_t Checksum(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (char ch : text) {
    hash ^= static_cast<unsigned char>(ch);
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string CheckLine(std::string_view text) {
  char line[32];
  std::snprintf(line, sizeof line, "check %016llx",
                static_cast<unsigned long long>(Checksum(text)));
  return line;
}

// A path as the journal holds it: inside the folder, by its place there, so
// that a start in another folder or with another spelling of it finds it.
std::string Relative(const std::string& folder, const std::string& path) {
  const std::string prefix = folder + "/";
  if (!folder.empty() && path.compare(0, prefix.size(), prefix) == 0)
    return path.substr(prefix.size());
  return path;  // "" is the current folder, where a bare name stands already
}

std::string Absolute(const std::string& folder, const std::string& path) {
  return path.front() == '/' ? path : FolderFile(folder, path);
}

struct Journal {
  std::string note;
  std::vector<std::pair<std::string, std::string>> replacements;  // temp, target
  std::vector<std::string> removals;
};

// The journal's bytes; false when there is none (or it cannot be read).
bool ReadJournalBytes(Store& store, const std::string& path, std::string* bytes) {
  std::unique_ptr<ReadableFile> file;
  if (!store.OpenForReading(path, &file).ok()) return false;
  bytes->clear();
  char buffer[4096];
  std::size_t got = 0;
  while (bytes->size() <= kMaxJournalBytes && file->Read(buffer, sizeof buffer, &got).ok() &&
         got > 0) {
    bytes->append(buffer, got);
  }
  return true;
}

// Reads a journal's text; false when it is damaged.
bool ParseJournal(const std::string& folder, const std::string& bytes, Journal* journal) {
  const std::size_t check = bytes.rfind("check ");
  if (check == std::string::npos || bytes.size() > kMaxJournalBytes) return false;
  if (bytes.substr(check) != CheckLine(bytes.substr(0, check)) + "\n") return false;
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < check) {
    const std::size_t end = bytes.find('\n', at);
    lines.push_back(bytes.substr(at, end - at));
    at = end + 1;
  }
  if (lines.empty() || lines[0] != kJournalHead) return false;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.rfind("replace ", 0) == 0 && i + 1 < lines.size() &&
        lines[i + 1].rfind("over ", 0) == 0) {
      journal->replacements.emplace_back(Absolute(folder, line.substr(8)),
                                         Absolute(folder, lines[i + 1].substr(5)));
      ++i;
    } else if (line.rfind("remove ", 0) == 0) {
      journal->removals.push_back(Absolute(folder, line.substr(7)));
    } else if (line.rfind("note ", 0) == 0 && i == 1) {
      journal->note = line.substr(5);
    } else {
      return false;
    }
  }
  return true;
}

// The renames, then the removals, each made durable, then the journal goes.
Status Finish(Store& store, const std::string& folder, const Journal& journal,
              std::string* failed) {
  std::vector<std::string> synced;
  for (const auto& [temp, target] : journal.replacements) {
    // A temporary that is gone was renamed already.
    FileInfo info;
    if (!store.Info(temp, false, &info).ok()) continue;
    if (Status renamed = store.Rename(temp, target); !renamed.ok()) {
      *failed = target;
      return renamed;
    }
    const std::string at = FolderOf(target);
    if (std::find(synced.begin(), synced.end(), at) == synced.end()) synced.push_back(at);
  }
  // Each step reports what it failed on.
  const auto fails = [failed](const std::string& path, Status status) {
    if (!status.ok()) *failed = path;
    return !status.ok();
  };
  for (const std::string& at : synced) {
    if (Status done = store.SyncFolder(at); fails(at, done)) return done;
  }
  for (const std::string& path : journal.removals) {
    FileInfo info;
    if (!store.Info(path, false, &info).ok()) continue;
    if (Status removed = store.Remove(path); fails(path, removed)) return removed;
  }
  const std::string here = folder.empty() ? "." : folder;
  if (Status done = store.SyncFolder(here); fails(here, done)) return done;
  const std::string path = FolderFile(folder, kJournalFile);
  if (Status removed = store.Remove(path); fails(path, removed)) return removed;
  Status done = store.SyncFolder(here);
  fails(here, done);
  return done;
}

}  // namespace

LockResult HoldRecordsLock(Store& store, const std::string& folder, double seconds,
                           HeldLock* lock) {
  const LockOptions options{.wait = true,
                            .waitSeconds = seconds,
                            .create = false,
                            .followLinks = true,
                            .removeAfter = false};
  return lock->Hold(store, folder.empty() ? "." : folder, options);
}

FileTransaction::FileTransaction(Store& store, std::string folder)
    : store_(store), folder_(std::move(folder)) {}

FileTransaction::~FileTransaction() {
  if (committed_) return;
  // Gone already, or the folder refuses: a dead temporary for the next start.
  for (const Replacement& r : staged_) static_cast<void>(store_.Remove(r.temp));
}

Status FileTransaction::Stage(const std::string& name, std::string_view text) {
  Replacement r;
  const Status written = WriteBeside(
      store_, folder_, name, [text](WritableFile& file) { return file.Append(text); }, &r.temp,
      &r.target);
  if (written.ok()) staged_.push_back(std::move(r));
  return written;
}

void FileTransaction::RemoveWith(const std::string& name) {
  removals_.push_back(FolderFile(folder_, name));
}

Status FileTransaction::Commit(bool* committed, std::string* failed) {
  *committed = false;
  // The new files' names must be on disk before the journal that names them.
  std::vector<std::string> folders = {folder_.empty() ? "." : folder_};
  for (const Replacement& r : staged_) {
    const std::string at = FolderOf(r.temp);
    if (std::find(folders.begin(), folders.end(), at) == folders.end()) folders.push_back(at);
  }
  for (const std::string& at : folders) {
    if (Status synced = store_.SyncFolder(at); !synced.ok()) {
      *failed = at;
      return synced;
    }
  }
  std::string text = std::string(kJournalHead) + "\n";
  // A line break would end the note early: it is a description, not data.
  std::string note = note_;
  std::replace(note.begin(), note.end(), '\n', ' ');
  if (!note.empty()) text += "note " + note + "\n";
  Journal journal;
  for (const Replacement& r : staged_) {
    text += "replace " + Relative(folder_, r.temp) + "\n";
    text += "over " + Relative(folder_, r.target) + "\n";
    journal.replacements.emplace_back(r.temp, r.target);
  }
  for (const std::string& path : removals_) {
    text += "remove " + Relative(folder_, path) + "\n";
    journal.removals.push_back(path);
  }
  text += CheckLine(text) + "\n";
  std::string temp;
  std::string target;
  if (Status written = WriteBeside(
          store_, folder_, kJournalFile, [&text](WritableFile& file) { return file.Append(text); },
          &temp, &target);
      !written.ok()) {
    *failed = FolderFile(folder_, kJournalFile);
    return written;
  }
  if (Status renamed = store_.Rename(temp, target); !renamed.ok()) {
    static_cast<void>(store_.Remove(temp));  // the journal never stood: nothing is changed
    *failed = target;
    return renamed;
  }
  // Once the journal stands, its files are the change itself: no signal may
  // take them away, and no attempt to undo it is made.
  committed_ = true;
  *committed = true;
  for (const Replacement& r : staged_) store_.Keep(r.temp);
  if (Status synced = store_.SyncFolder(FolderOf(target)); !synced.ok()) {
    *failed = FolderOf(target);
    return synced;
  }
  return Finish(store_, folder_, journal, failed);
}

Status FinishJournal(Store& store, const std::string& folder, std::string* note) {
  if (note != nullptr) note->clear();
  const std::string path = FolderFile(folder, kJournalFile);
  std::string bytes;
  if (!ReadJournalBytes(store, path, &bytes)) return Status::OK();
  Journal journal;
  if (!ParseJournal(folder, bytes, &journal)) {
    // Never one this program made whole: nothing in it can be trusted.
    if (Status kept = store.Rename(path, path + kBadSuffix); !kept.ok()) return kept;
    return Status::Error("the journal " + path + " is damaged; it was kept as " + kJournalFile +
                         kBadSuffix);
  }
  std::string failed;
  if (Status done = Finish(store, folder, journal, &failed); !done.ok()) {
    return Status::Error("the journal " + path + " could not be finished (" + failed + ": " +
                         done.reason() + ")");
  }
  if (note != nullptr) *note = journal.note.empty() ? "an earlier game" : journal.note;
  return Status::OK();
}

std::vector<std::string> JournalPaths(Store& store, const std::string& folder) {
  std::string bytes;
  Journal journal;
  std::vector<std::string> paths;
  if (!ReadJournalBytes(store, FolderFile(folder, kJournalFile), &bytes) ||
      !ParseJournal(folder, bytes, &journal)) {
    return paths;
  }
  for (const auto& [temp, target] : journal.replacements) paths.push_back(temp);
  return paths;
}

}  // namespace tickerhouse
