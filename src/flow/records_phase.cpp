#include "flow/records_phase.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "base/cp437.h"
#include "base/generator.h"
#include "console/devices.h"
#include "console/screen.h"
#include "console/signals.h"
#include "core/builtin_data.h"
#include "core/game.h"
#include "core/screen_routines.h"
#include "flow/game_in_play.h"
#include "flow/save_format.h"
#include "flow/saved_game.h"
#include "records/end_of_game.h"
#include "store/record_file.h"
#include "store/transaction.h"

namespace tickerhouse {

namespace {

constexpr const char* kResultHead = "tickerhouse result";
constexpr const char* kResultEnd = "end of result";
constexpr const char* kBadSuffix = ".bad";
// A result file is a few hundred bytes.
constexpr std::size_t kMaxResultBytes = 1 << 16;

// The calendar of a game that ended on another day.
class SavedDate : public Calendar {
 public:
  explicit SavedDate(std::string date) : date_(std::move(date)) {}
  std::string DateText() override { return date_; }

 private:
  std::string date_;
};

std::string Bits(float value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", std::bit_cast<std::uint32_t>(value));
  return text;
}

bool ReadBits(std::string_view text, float* value) {
  if (text.size() != 8 || text.find_first_not_of("0123456789abcdef") != std::string_view::npos)
    return false;
  *value =
      std::bit_cast<float>(static_cast<std::uint32_t>(std::stoul(std::string(text), nullptr, 16)));
  return true;
}

std::uint64_t LinesChecksum(const std::vector<std::string>& lines, std::size_t count) {
  std::uint64_t hash = kChecksumStart;
  for (std::size_t i = 0; i < count; ++i) hash = AddToChecksum(hash, lines[i]);
  return hash;
}

std::string CheckText(std::uint64_t hash) {
  char text[32];
  std::snprintf(text, sizeof text, "check %016llx", static_cast<unsigned long long>(hash));
  return text;
}

// "Ann", "Ann and Bob", "Ann, Bob and Cy", in UTF-8.
std::string PlayerNames(const Game& g) {
  std::string names;
  const int n = g.state.numPlayers;
  for (int p = 1; p <= n; ++p) {
    if (p > 1) names += p == n ? " and " : ", ";
    AppendCp437AsUtf8(names, g.state.players[p].playerName);
  }
  return names;
}

bool ComputersOnly(const GameInPlay& g) {
  return g.computerSeats >= g.state.numPlayers;
}

// "Could not save FILE: REASON" on the current screen, in the warning colour.
void ShowFailure(Game& g, const std::string& path, const Status& failure) {
  Console& con = g.console;
  SetColour(con, kBadNewsColour);
  PrintText(con, "Could not save " + Utf8ToCp437(path) + ": " + Utf8ToCp437(failure.reason()));
  EndLine(con);
}

using Report = std::function<void(const std::string& path, const Status& failure)>;

// Enters the result of `e` (valued, on its own calendar) into the record
// files of its folder, and removes the save `saveName` with its result file
// and index file: one transaction, under the records lock the caller holds.
// Each failure is reported with the file it concerns.
Status EnterResult(Game& e, const std::string& saveName, const Report& report) {
  Store& store = *e.store;
  // A change a dead game committed comes first: this one is computed on it.
  if (Status finished = FinishJournal(store, e.dataDir); !finished.ok()) {
    report(FolderFile(e.dataDir, kJournalFile), finished);
    return finished;
  }
  const std::vector<RecordFile> files = ComputeRecords(e);
  FileTransaction change(store, e.dataDir);
  Status first;
  for (const RecordFile& file : files) {
    if (Status staged = change.Stage(file.name, file.text); !staged.ok()) {
      report(FolderFile(e.dataDir, file.name), staged);
      if (first.ok()) first = staged;
    }
  }
  if (!first.ok()) return first;
  change.Describe("the game of " + PlayerNames(e) + " that ended on day " +
                  std::to_string(e.state.day));
  change.RemoveWith(saveName + kResultSuffix);
  change.RemoveWith(saveName);
  change.RemoveWith(saveName + kIndexSuffix);
  bool committed = false;
  std::string failed;
  const Status done = change.Commit(&committed, &failed);
  if (!done.ok()) report(failed, done);
  return done;
}

}  // namespace

std::string ResultText(Game& g) {
  const GameState& s = g.state;
  std::vector<std::string> lines = {kResultHead, "date " + DateText(g.console),
                                    "day " + std::to_string(s.day),
                                    "players " + std::to_string(s.numPlayers)};
  for (int p = 1; p <= s.numPlayers; ++p) {
    const Player& player = s.players[p];
    lines.push_back("name " + player.playerName);
    lines.push_back("worth " + Bits(player.finalWorth));
    lines.push_back("shares " + Bits(player.totalShares));
  }
  for (int k = 1; k <= kStatsSlots; ++k) {
    lines.push_back("stat " + Bits(s.stats.slot[k].value));
    lines.push_back("holder " + s.stats.slot[k].holder);
  }
  lines.push_back(CheckText(LinesChecksum(lines, lines.size())));
  lines.push_back(kResultEnd);
  return RecordFileText(lines);
}

Status ParseResult(std::string_view text, Game& g, std::string* date) {
  std::vector<std::string> lines = SplitRecordLines(text);
  const auto bad = [](const std::string& why) { return Status::Error(why); };
  if (lines.size() < 6 || lines.front() != kResultHead || lines.back() != kResultEnd)
    return bad("not a whole result");
  if (lines[lines.size() - 2] != CheckText(LinesChecksum(lines, lines.size() - 2)))
    return bad("the checksum does not match");
  std::size_t at = 1;
  // The value of the next line, which must start with `key` and a blank.
  const auto take = [&lines, &at](const std::string& key, std::string* value) {
    if (at >= lines.size() || lines[at].compare(0, key.size() + 1, key + " ") != 0) return false;
    *value = lines[at++].substr(key.size() + 1);
    return true;
  };
  std::string value;
  GameState& s = g.state;
  if (!take("date", date)) return bad("no date");
  if (!take("day", &value) || value.empty() || value.size() > 9 ||
      value.find_first_not_of("0123456789") != std::string::npos)
    return bad("no day");
  s.day = std::stoi(value);
  if (!take("players", &value) || value.size() != 1 || value[0] < '1' ||
      value[0] > '0' + kMaxPlayers)
    return bad("no player count");
  s.numPlayers = value[0] - '0';
  for (int p = 1; p <= s.numPlayers; ++p) {
    Player& player = s.players[p];
    if (!take("name", &player.playerName)) return bad("no name of player " + std::to_string(p));
    if (!take("worth", &value) || !ReadBits(value, &player.finalWorth))
      return bad("no worth of player " + std::to_string(p));
    if (!take("shares", &value) || !ReadBits(value, &player.totalShares))
      return bad("no shares of player " + std::to_string(p));
  }
  for (int k = 1; k <= kStatsSlots; ++k) {
    StatsSlot& slot = s.stats.slot[k];
    if (!take("stat", &value) || !ReadBits(value, &slot.value) || !take("holder", &slot.holder))
      return bad("no record " + std::to_string(k));
  }
  if (at != lines.size() - 2) return bad("lines after the records");
  return Status::OK();
}

void FixResult(GameInPlay& g) {
  if (ComputersOnly(g)) return;
  ValuePlayers(g);
  if (!ClaimSaveName(g)) {
    g.records.status = Status::Error("every save name of this folder is held by a running game");
    return;
  }
  const std::string name = g.save.name + kResultSuffix;
  if (Status written = WriteRecordText(*g.store, g.dataDir, name, ResultText(g)); !written.ok()) {
    g.records.status = written;
    return;
  }
  g.records.resultFixed = true;
  // The result stands for the game now: the daily save goes, so that no
  // start offers the game again.
  RemoveSavedGame(g);
  // Not on disk yet, the save's removal is undone by a power cut; the
  // result file then keeps it from being offered.
  static_cast<void>(g.store->SyncFolder(g.dataDir.empty() ? "." : g.dataDir));
}

void EnterGameResult(GameInPlay& g) {
  RecordsPhase& records = g.records;
  if (ComputersOnly(g)) {
    // Nothing to enter; the game is over all the same.
    const SignalsHeld held;
    RemoveSavedGame(g);
    records.over = true;
    return;
  }
  if (!records.resultFixed) {
    // Not even the result could be kept: the last daily save stands.
    ShowFailure(
        g,
        FolderFile(g.dataDir, g.save.name.empty() ? kSavedGameFile : g.save.name + kResultSuffix),
        records.status);
    records.over = true;
    return;
  }
  // While another game enters its result this one waits, and an ending
  // signal still ends it (its result stays, for the next start).
  HeldLock lock;
  const LockResult got = HoldRecordsLock(*g.store, g.dataDir, g.recordsLockSeconds, &lock);
  if (got != LockResult::kHeld) {
    records.status =
        Status::Error(got == LockResult::kBusy ? "the record files are in use by another game"
                                               : "the records folder cannot be locked");
    Console& con = g.console;
    SetColour(con, kBadNewsColour);
    PrintText(con, "The records were not written: " + records.status.reason() + ".");
    EndLine(con);
    PrintText(con, "The result is kept for the next start.");
    EndLine(con);
    records.over = true;
    g.save.lock.Release();
    return;
  }
  // From here a signal waits until the change stands or is given up; the
  // signals are let go before the lock.
  const SignalsHeld held;
  records.status = EnterResult(
      g, g.save.name,
      [&g](const std::string& path, const Status& failure) { ShowFailure(g, path, failure); });
  if (records.status.ok()) g.save.written = false;
  records.over = true;
  // The game needs its save name no more; a result left pending is then
  // free for the next start to enter.
  g.save.lock.Release();
}

namespace {

// The save names whose results stand in the folder, and whether a journal
// does.
std::vector<std::string> PendingSaves(Store& store, const std::string& folder, bool* journal) {
  std::vector<std::string> names;
  static_cast<void>(store.List(folder, &names));  // a folder that cannot be listed has none
  std::vector<std::string> saves;
  const std::string suffix = kResultSuffix;
  for (const std::string& name : names) {
    if (name == kJournalFile) *journal = true;
    if (name.size() > suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      saves.push_back(name.substr(0, name.size() - suffix.size()));
    }
  }
  return saves;
}

}  // namespace

void EnterPendingResults(GameInPlay& g, std::ostream& err) {
  Store& store = *g.store;
  bool journal = false;
  std::vector<std::string> saves = PendingSaves(store, g.dataDir, &journal);
  const std::string folder = g.dataDir.empty() ? "." : g.dataDir;
  if (!journal && saves.empty()) {
    RemoveDeadTemporaries(store, g.dataDir);
    return;
  }
  RecordsPhase& records = g.records;
  HeldLock lock;
  if (const LockResult got = HoldRecordsLock(store, g.dataDir, g.recordsLockSeconds, &lock);
      got != LockResult::kHeld) {
    const std::string why =
        got == LockResult::kBusy ? "are in use by another game" : "cannot be locked";
    records.pending = Status::Error("the record files " + why);
    err << "tickerhouse: the record files of " << folder << " " << why
        << "; the results still to be entered stay for the next start\n";
    return;
  }
  std::string finishedNote;
  if (Status finished = FinishJournal(store, g.dataDir, &finishedNote); !finished.ok()) {
    records.pending = finished;
    err << "tickerhouse: " << finished.reason() << "; the results still to be entered stay\n";
    return;
  }
  // A change that a dead game committed is its results, entered now.
  if (!finishedNote.empty()) {
    ++records.pendingEntered;
    err << "tickerhouse: entered the results of " << finishedNote << "\n";
  }
  // Once the journal is finished, no temporary of a dead game is wanted,
  // and the results that stand are the ones still to be entered.
  RemoveDeadTemporaries(store, g.dataDir);
  saves = PendingSaves(store, g.dataDir, &journal);
  for (const std::string& save : saves) {
    // Held by its game, which is still in its results: that game enters it.
    HeldLock held;
    if (held.Hold(store, FolderFile(g.dataDir, save + kLockSuffix), kSaveLock) == LockResult::kBusy)
      continue;
    const std::string path = FolderFile(g.dataDir, save + kResultSuffix);
    std::string text;
    ForEachRecordLine(store, g.dataDir, save + kResultSuffix, [&text](std::string_view line) {
      AppendRecordLine(text, line);
      return text.size() < kMaxResultBytes;
    });
    Game e;
    ReadBuiltInData(e.state);
    e.store = g.store;
    e.dataDir = g.dataDir;
    std::string date;
    if (Status read = ParseResult(text, e, &date); !read.ok()) {
      // Kept for whoever wants to look at it; it is never entered.
      const Status kept = store.Rename(path, path + kBadSuffix);
      err << "tickerhouse: the result file " << path << " could not be read (" << read.reason()
          << ")" << (kept.ok() ? "; it was kept as " + path + kBadSuffix : "") << "\n";
      records.pending = read;
      continue;
    }
    SavedDate calendar(date);
    MersenneRandom random(g.seed);
    e.console.calendar = &calendar;
    e.console.random = &random;
    const SignalsHeld signalsHeld;
    const Status entered =
        EnterResult(e, save, [&err](const std::string& file, const Status& failure) {
          err << "tickerhouse: could not save " << file << ": " << failure.reason() << "\n";
        });
    if (entered.ok()) {
      ++records.pendingEntered;
      err << "tickerhouse: entered the results of the game of " << PlayerNames(e)
          << " that ended on day " << e.state.day << "\n";
    } else {
      records.pending = entered;
      err << "tickerhouse: the results of the game of " << PlayerNames(e) << " that ended on day "
          << e.state.day << " stay for the next start\n";
    }
  }
}

}  // namespace tickerhouse
