#include "flow/saved_game.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/answer_rules.h"
#include "base/cp437.h"
#include "base/palette.h"
#include "base/status.h"
#include "console/console.h"
#include "console/input.h"
#include "console/screen.h"
#include "core/game.h"
#include "core/screen_routines.h"
#include "flow/game_in_play.h"
#include "flow/save_format.h"
#include "store/record_file.h"

namespace tickerhouse {

// Each running game holds its save with a lock ("TICKR4.SAV.lock") for its
// whole life; a game that starts while others run takes the first name no
// one holds ("TICKR4-2.SAV", ...), and only saves no one holds are offered.
// A save's index file stands beside it ("TICKR4.SAV.idx").

namespace {

constexpr const char* kBadSuffix = ".bad";
// Index entries the save holds itself before they move to the index file: a
// game shorter than this never makes one.
constexpr long kInlineIndexEntries = 256;
// Games that can run at once in one folder, each with a save of its own.
constexpr int kMaxSaves = 99;
// Saves listed at start: as many as the screen shows.
constexpr int kMaxListed = 18;
// The kept copies of damaged saves of one name.
constexpr int kMaxBadCopies = 99;

bool Exists(Game& g, const std::string& path) {
  FileInfo info;
  return g.store->Info(path, false, &info).ok();
}

// The name of the n-th save (from 1) a folder can hold at once.
std::string SaveName(int n) {
  if (n == 1) return kSavedGameFile;
  return "TICKR4-" + std::to_string(n) + ".SAV";
}

// Which save name `name` is (1 to kMaxSaves), or 0 for any other file.
int SaveNumber(const std::string& name) {
  for (int n = 1; n <= kMaxSaves; ++n) {
    if (name == SaveName(n)) return n;
  }
  return 0;
}

// A message that may be longer than a row, broken between words.
void PrintWords(Console& con, const std::string& text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t stop = text.find(' ', start);
    stop = stop == std::string::npos ? text.size() : stop + 1;
    PrintText(con, std::string_view(text).substr(start, stop - start));
    start = stop;
  }
}

// Removes a save and its index file (a missing one is no matter).
void RemoveSaveFiles(Game& g, const std::string& name) {
  static_cast<void>(g.store->Remove(FolderFile(g.dataDir, name)));
  static_cast<void>(g.store->Remove(FolderFile(g.dataDir, name + kIndexSuffix)));
}

// A save that cannot be read is never thrown away: it is set aside for
// whoever wants to look at it, under a name no earlier damaged save has, and
// a new game starts.
void KeepBadSave(Game& g, const std::string& name, const std::string& reason) {
  const std::string path = FolderFile(g.dataDir, name);
  std::string bad = name + kBadSuffix;
  for (int copy = 2; copy <= kMaxBadCopies && Exists(g, FolderFile(g.dataDir, bad)); ++copy) {
    bad = name + kBadSuffix + std::to_string(copy);
  }
  Console& con = g.console;
  ClearScreen(con);
  SetColour(con, kBadNewsColour);
  const bool taken = Exists(g, FolderFile(g.dataDir, bad));
  const Status renamed = taken ? Status::Error(std::strerror(EEXIST))
                               : g.store->Rename(path, FolderFile(g.dataDir, bad));
  if (renamed.ok()) {
    // Its index file goes along, if it has one.
    const std::string index = FolderFile(g.dataDir, name + kIndexSuffix);
    if (Exists(g, index)) {
      // A lone index file is a leftover that the next claim of the name removes.
      static_cast<void>(g.store->Rename(index, FolderFile(g.dataDir, bad + kIndexSuffix)));
    }
    PrintWords(con,
               "The saved game could not be read (" + reason + "); it was kept as " + bad + ".");
  } else {
    PrintWords(con, "The saved game could not be read (" + reason + ") nor renamed (" +
                        Utf8ToCp437(renamed.reason()) + ").");
  }
  EndLine(con);
  // Start-up clears the screen at once: the message must wait to be read.
  PressReturn(con);
}

// Reads the save `name` of the data folder (the index history only
// `withHistory`); an error with the reason when it cannot be continued.
Status ReadSave(Game& g, const std::string& name, bool withHistory, SavedGame* saved) {
  FileInfo info;
  if (!g.store->Info(FolderFile(g.dataDir, name), true, &info).ok() ||
      info.kind != FileKind::kRegular) {
    return Status::Error("not a plain file");
  }
  RecordLineReader file(*g.store, g.dataDir, name, kMaxSaveBytes);
  if (!file.status().ok()) return Status::Error("the file cannot be opened");
  const IndexOpener index = [&g, &name] {
    return std::make_unique<RecordLineReader>(*g.store, g.dataDir, name + kIndexSuffix);
  };
  if (Status read = ReadSavedLines(file, index, withHistory, saved); !read.ok()) return read;
  if (!GeneratorTakes(g.console.random, saved->random)) {
    return Status::Error("the generator state is refused");
  }
  return Status::OK();
}

// A save that can be offered: held by this game while it is.
struct Offer {
  std::string name;
  HeldLock lock;
  SavedGame saved;
  std::int64_t modified = 0;  // nanoseconds
};

// The save becomes the game's own: it writes there and holds it.
void TakeName(GameInPlay& g, const std::string& name, HeldLock lock, bool written) {
  g.save = OwnSave{};
  g.save.name = name;
  g.save.lock = std::move(lock);
  g.save.written = written;
  g.save.indexEntries = written ? -1 : 0;
}

// Claims the first save name that no game holds and no save stands under.
void ClaimFreeName(GameInPlay& g) {
  for (int n = 1; n <= kMaxSaves; ++n) {
    const std::string name = SaveName(n);
    HeldLock lock;
    const LockResult got =
        lock.Hold(*g.store, FolderFile(g.dataDir, name + kLockSuffix), kSaveLock);
    if (got == LockResult::kBusy) continue;
    if (got == LockResult::kNoLock) {
      // No lock can be made here (nor, most likely, a save): play on under
      // the first name, unguarded, as a folder without locks allows.
      TakeName(g, kSavedGameFile, HeldLock{}, false);
      return;
    }
    // Taken too: anything under the name (a pipe, a device, a link), a
    // result still to be entered, an index file that is not a regular file.
    if (Exists(g, FolderFile(g.dataDir, name))) continue;
    if (Exists(g, FolderFile(g.dataDir, name + kResultSuffix))) continue;
    FileInfo index;
    const std::string indexPath = FolderFile(g.dataDir, name + kIndexSuffix);
    if (g.store->Info(indexPath, false, &index).ok() && index.kind != FileKind::kRegular) continue;
    // An index file without its save is a leftover (most often there is none).
    static_cast<void>(g.store->Remove(indexPath));
    TakeName(g, name, std::move(lock), false);
    return;
  }
  g.save = OwnSave{};
}

// Every save in the folder that no running game holds, newest first, each
// now held here; damaged ones are set aside on the way.
std::vector<Offer> UnheldSaves(Game& g) {
  std::vector<int> numbers;
  std::vector<std::string> names;
  // A folder that cannot be listed offers nothing.
  static_cast<void>(g.store->List(g.dataDir, &names));
  for (const std::string& name : names) {
    const int n = SaveNumber(name);
    if (n > 0) numbers.push_back(n);
  }
  std::sort(numbers.begin(), numbers.end());

  std::vector<Offer> offers;
  for (int n : numbers) {
    Offer offer;
    offer.name = SaveName(n);
    const std::string path = FolderFile(g.dataDir, offer.name);
    if (offer.lock.Hold(*g.store, FolderFile(g.dataDir, offer.name + kLockSuffix), kSaveLock) ==
        LockResult::kBusy)
      continue;
    // Its game may have ended, and removed it, since the folder was listed.
    if (!Exists(g, path)) continue;
    // A game standing at its results is entered, never continued.
    if (Exists(g, FolderFile(g.dataDir, offer.name + kResultSuffix))) continue;
    // Its day and names are enough to offer it; the whole is read once it
    // is chosen.
    if (const Status read = ReadSave(g, offer.name, false, &offer.saved); !read.ok()) {
      KeepBadSave(g, offer.name, read.reason());
      continue;
    }
    FileInfo info;
    if (g.store->Info(path, true, &info).ok()) offer.modified = info.modifiedNanoseconds;
    offers.push_back(std::move(offer));
  }
  std::stable_sort(offers.begin(), offers.end(),
                   [](const Offer& a, const Offer& b) { return a.modified > b.modified; });
  return offers;
}

// One row of the list: the day it goes on with and the players.
std::string OfferRow(const Offer& offer) {
  const GameState& s = offer.saved.state;
  std::string row = "Day " + std::to_string(s.day + 1) + ":";
  for (int p = 1; p <= s.numPlayers; ++p) row += (p > 1 ? ", " : " ") + s.players[p].playerName;
  return row;
}

// Asks which of several saves to continue; -1 for a new game.
int AskWhichSave(Game& g, const std::vector<Offer>& offers) {
  Console& con = g.console;
  const int shown = std::min<int>(static_cast<int>(offers.size()), kMaxListed);
  ClearScreen(con);
  SetColour(con, kTextColour);
  PrintText(con, "Saved games that can be continued:");
  EndLine(con);
  EndLine(con);
  for (int i = 0; i < shown; ++i) {
    std::string number = std::to_string(i + 1);
    std::string row = std::string(3 - number.size(), ' ') + number + " . " + OfferRow(offers[i]);
    // One row each: the longest names are cut.
    if (row.size() > kScreenCols - 1) row = row.substr(0, kScreenCols - 4) + "...";
    PrintText(con, row);
    EndLine(con);
  }
  const std::string prompt =
      "Continue which game (1-" + std::to_string(shown) + ") or 0 for a new game: ";
  for (;;) {
    EndLine(con);
    // An empty answer is asked again: only a 0 typed starts a new game.
    const std::string line = ReadAnswerLine(con, prompt, false);
    const float answer = NumberAnswer(line);
    if (line.find_first_not_of(' ') != std::string::npos && answer >= 0 && answer < shown + 1) {
      return static_cast<int>(std::floor(answer)) - 1;
    }
  }
}

// Brings the index file to the first `count` entries of the history: appends
// what this game added since it last wrote there, or writes it whole when
// what it holds is not known.
Status WriteIndexFile(GameInPlay& g, long count) {
  OwnSave& own = g.save;
  const std::vector<float>& history = g.state.indexHistory;
  const std::string path = FolderFile(g.dataDir, own.name + kIndexSuffix);
  if (own.indexEntries > 0 && own.indexEntries <= count) {
    std::string data;
    std::uint64_t hash = own.indexHash;
    for (long d = own.indexEntries; d < count; ++d) {
      const std::string line = IndexLine(static_cast<std::size_t>(d), history[d]);
      hash = AddToChecksum(hash, line);
      data += line + "\r\n";
    }
    // Whatever happens from here, what the file holds is known no longer.
    own.indexEntries = -1;
    std::unique_ptr<WritableFile> file;
    if (Status opened = g.store->OpenForAppending(path, false, &file); !opened.ok()) return opened;
    Status written = file->Append(data);
    if (written.ok()) written = file->Sync();
    const Status closed = file->Close();
    if (!written.ok()) return written;
    if (!closed.ok()) return closed;
    own.indexEntries = count;
    own.indexHash = hash;
    return Status::OK();
  }
  // Line by line as it is written: a long history costs no more memory.
  std::uint64_t hash = kChecksumStart;
  own.indexEntries = -1;
  Status written =
      WriteRecordFile(*g.store, g.dataDir, own.name + kIndexSuffix, static_cast<std::size_t>(count),
                      [&history, &hash](std::size_t d) {
                        std::string line = IndexLine(d, history[d]);
                        hash = AddToChecksum(hash, line);
                        return line;
                      });
  if (!written.ok()) return written;
  own.indexEntries = count;
  own.indexHash = hash;
  return Status::OK();
}

// The player learns of a failed save at once, over the screen: the game goes
// on, but what happens from now on would be lost with the window.
void SaveFailed(GameInPlay& g, const std::string& reason) {
  OwnSave& own = g.save;
  // The file under this name is still another game's (the one the players
  // declined): it must never come back as if it were this one.
  if (!own.written) RemoveSaveFiles(g, own.name);
  if (own.failing) return;
  own.failing = true;
  ShowNotice(g.console,
             "Could not save " + own.name + ": " + reason + "; the game goes on unsaved");
}

}  // namespace

void AutosaveGame(GameInPlay& g) {
  // A game whose generator cannot be saved has nothing to claim a name for.
  if (g.console.random == nullptr) return;
  if (g.save.name.empty() && !g.save.failing && !g.console.random->StateText().empty()) {
    ClaimFreeName(g);
    if (g.save.name.empty()) {
      // Told once; the names stay taken for the rest of the game.
      g.save.failing = true;
      ShowNotice(g.console,
                 "Could not save the game: every save name of this folder is held by a running "
                 "game; the game goes on unsaved");
    }
  }
  OwnSave& own = g.save;
  if (own.name.empty()) return;
  const long count = static_cast<long>(g.state.indexHistory.size());
  // A resumed game's index file may hold more lines than its save named.
  if (own.indexEntries < 0 && count <= kInlineIndexEntries) own.indexEntries = 0;
  if (own.indexEntries < 0 || count - own.indexEntries > kInlineIndexEntries) {
    const Status index = WriteIndexFile(g, count);
    if (!index.ok()) return SaveFailed(g, index.reason());
  }
  std::vector<std::string> lines;
  if (!SavedGameLines(g, own.indexEntries, own.indexEntries > 0 ? own.indexHash : kChecksumStart,
                      &lines)) {
    return;
  }
  // A save that fails leaves the one before it whole; the game goes on.
  const Status saved = WriteRecordFile(*g.store, g.dataDir, own.name, lines);
  if (!saved.ok()) return SaveFailed(g, saved.reason());
  own.written = true;
  own.failing = false;
}

bool ClaimSaveName(GameInPlay& g) {
  if (g.save.name.empty()) ClaimFreeName(g);
  return !g.save.name.empty();
}

void RemoveSavedGame(GameInPlay& g) {
  if (g.save.name.empty()) return;
  RemoveSaveFiles(g, g.save.name);
  g.save.written = false;
}

bool OfferSavedGame(GameInPlay& g, ResumeChoice choice) {
  std::vector<Offer> offers = UnheldSaves(g);
  int chosen = -1;
  if (offers.empty() || choice == ResumeChoice::kNew) {
    chosen = -1;
  } else if (choice == ResumeChoice::kResume) {
    chosen = 0;
  } else if (offers.size() == 1) {
    Console& con = g.console;
    ClearScreen(con);
    SetColour(con, kTextColour);
    PrintText(con, "A game saved on day " + std::to_string(offers[0].saved.state.day + 1) +
                       " can be continued.");
    EndLine(con);
    chosen = AskYesNo(con) == "Y" ? 0 : -1;
  } else {
    chosen = AskWhichSave(g, offers);
  }

  if (chosen >= 0) {
    Offer& offer = offers[static_cast<std::size_t>(chosen)];
    SavedGame whole;
    if (const Status read = ReadSave(g, offer.name, true, &whole); !read.ok()) {
      // Changed since it was read for the offer (held, but not against a
      // hand that edits it): kept aside like any damaged save.
      KeepBadSave(g, offer.name, read.reason());
      offers.clear();
      ClaimFreeName(g);
      return false;
    }
    TakeName(g, offer.name, std::move(offer.lock), true);
    LoadSavedGame(g, whole);
    return true;
  }
  // A single save that the players declined is replaced by the new game's
  // first day, as ever; from a list, a new game leaves every save standing.
  if (offers.size() == 1) {
    TakeName(g, offers[0].name, std::move(offers[0].lock), false);
  } else {
    offers.clear();
    ClaimFreeName(g);
  }
  return false;
}

}  // namespace tickerhouse
