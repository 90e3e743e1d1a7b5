// The records phase as one transaction: a game that stops is entered exactly
// once, whatever stops the program on the way, and only regular files are
// ever replaced.
#include "flow/records_phase.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/stats.h"
#include "flow/game_end.h"
#include "flow/game_in_play.h"
#include "flow/saved_game.h"
#include "records/high_scores.h"
#include "records/stats_book.h"
#include "store/memory_store.h"
#include "store/real_store.h"
#include "store/record_file.h"
#include "store/transaction.h"
#include "support/faulty_store.h"
#include "support/temp_folder.h"
#include "support/test_game.h"

namespace tickerhouse {

namespace {

using Names = std::vector<std::string>;

// The players the folder's book has counted.
float PlayersCounted(Store& store, const std::string& folder) {
  return RecordNumber(ReadRecordLines(store, folder, kStatsFile, kAllLines), 2 * kTotalPlayersStat);
}

// How often `name` stands in the folder's overall table.
int TimesInTable(Store& store, const std::string& folder, const std::string& name) {
  const std::vector<std::string> lines =
      ReadRecordLines(store, folder, kOverallTableFile, kAllLines);
  int times = 0;
  for (std::size_t i = 0; i < lines.size(); i += 4) times += lines[i] == name;
  return times;
}

// A game of Ann and Bob whose players have just stopped on `day`, with the
// save of its last day written.
void StoppedGame(TestGame& t, Store& store, const std::string& folder, int day = 12) {
  t.LoadBuiltInData();
  t.game.store = &store;
  t.game.dataDir = folder;
  GameState& s = t.state();
  s.numPlayers = 2;
  s.players[1] = {"Ann", 12346, 0, 0, 0};
  s.players[2] = {"Bob", 9000, 0, 0, 0};
  s.day = day;
  s.daysToDividend = 3;
  AutosaveGame(t.game);
}

// A start in the folder, as the program makes it: what it says.
std::string Start(Store& store, const std::string& folder, Status* pending = nullptr) {
  TestGame u(true, 9);
  u.LoadBuiltInData();
  u.game.store = &store;
  u.game.dataDir = folder;
  std::ostringstream err;
  EnterPendingResults(u.game, err);
  if (pending != nullptr) *pending = u.game.records.pending;
  return err.str();
}

const std::string kEntered =
    "tickerhouse: entered the results of the game of Ann and Bob that ended on day 12\n";

// The records of an earlier game, so that a doubled entry shows.
void EarlierRecords(Store& store, const std::string& folder) {
  TestGame earlier(true, 3);
  StoppedGame(earlier, store, folder);
  earlier.state().players[1].playerName = "Old Ann";
  earlier.state().players[2].playerName = "Old Bob";
  WriteGameRecords(earlier.game);
  ASSERT_TRUE(earlier.game.records.status.ok()) << earlier.game.records.status.reason();
  ASSERT_EQ(PlayersCounted(store, folder), 2);
}

// Every name under the folder in memory, the locks left out.
Names Files(const MemoryStore& store) {
  Names names;
  for (const std::string& path : store.Paths()) {
    if (path == "d") continue;  // the folder itself
    if (path.size() < 5 || path.compare(path.size() - 5, 5, ".lock") != 0) names.push_back(path);
  }
  return names;
}

// After the start that follows a stop dead: the game's result stands once,
// or (if even its result was not yet on disk) not at all with its last day
// saved to be played again. Never twice, never lost; no leftovers.
void ExpectOnceOrTheLastDay(MemoryStore& store, const std::string& what) {
  const float added = PlayersCounted(store, "d") - 2;
  const int ann = TimesInTable(store, "d", "Ann");
  const Names files = Files(store);
  const bool saved = std::find(files.begin(), files.end(), "d/TICKR4.SAV") != files.end();
  if (added == 2) {
    EXPECT_EQ(ann, 1) << what;
    EXPECT_EQ(files, (Names{"d/TICKR4.TK4", "d/TICKR4.TXT"})) << what;
  } else {
    EXPECT_EQ(added, 0) << what;
    EXPECT_EQ(ann, 0) << what;
    EXPECT_TRUE(saved) << what << ": the result is lost";
    EXPECT_EQ(files, (Names{"d/TICKR4.SAV", "d/TICKR4.TK4", "d/TICKR4.TXT"})) << what;
  }
  // Well formed: whole tables and a whole book.
  EXPECT_EQ(ReadRecordLines(store, "d", kOverallTableFile, kAllLines).size(), 80u) << what;
  EXPECT_EQ(ReadRecordLines(store, "d", kStatsFile, kAllLines).size(), 40u) << what;
}

TEST(RecordsPhase, AStopDeadAfterAnyFileOperationEntersTheResultOnce) {
  long operations = 0;
  for (long n = 0;; ++n) {
    MemoryStore store;
    store.MakeFolder("d");
    EarlierRecords(store, "d");
    TestGame t(true, 7);
    StoppedGame(t, store, "d");
    const long before = store.changes;
    store.stopAfter = before + n;
    WriteGameRecords(t.game);
    const bool stopped = store.Stopped();
    for (bool syncedOnly : {false, true}) {
      const std::string what = "stopped after operation " + std::to_string(n) +
                               (syncedOnly ? ", only what was synced kept" : "");
      std::unique_ptr<MemoryStore> next = store.Image(syncedOnly);
      next->processId = store.processId + 1;
      Status pending;
      const std::string said = Start(*next, "d", &pending);
      EXPECT_TRUE(pending.ok()) << what << ": " << pending.reason();
      ExpectOnceOrTheLastDay(*next, what);
      // Said when, and only when, the start entered it.
      EXPECT_TRUE(said.empty() || said == kEntered) << what << ": " << said;
      // A second start finds nothing more to do.
      EXPECT_EQ(Start(*next, "d"), "") << what;
    }
    if (!stopped) {
      operations = store.changes - before;
      break;
    }
  }
  // The result, the save's removal, four files and their journal.
  EXPECT_GT(operations, 20);
}

// Two games in one folder: the first stops dead in its records phase, the
// second then ends normally (and finishes what the first committed), then a
// start enters what the first left: each result once.
TEST(RecordsPhase, TwoGamesInOneFolderEachEnterOnceWhereverTheFirstStops) {
  for (long n = 0;; ++n) {
    MemoryStore store;
    store.MakeFolder("d");
    EarlierRecords(store, "d");
    TestGame first(true, 7);
    StoppedGame(first, store, "d");
    const long before = store.changes;
    store.stopAfter = before + n;
    WriteGameRecords(first.game);
    const bool stopped = store.Stopped();
    for (bool syncedOnly : {false, true}) {
      const std::string what = "first stopped after operation " + std::to_string(n) +
                               (syncedOnly ? ", only what was synced kept" : "");
      std::unique_ptr<MemoryStore> next = store.Image(syncedOnly);
      next->processId = store.processId + 1;
      TestGame second(true, 8);
      StoppedGame(second, *next, "d", 28);
      second.state().players[1].playerName = "Cy";
      second.state().players[2].playerName = "Di";
      WriteGameRecords(second.game);
      EXPECT_TRUE(second.game.records.status.ok()) << what;
      EXPECT_EQ(TimesInTable(*next, "d", "Cy"), 1) << what;
      next->processId += 1;
      Start(*next, "d");
      const float added = PlayersCounted(*next, "d") - 4;
      const int ann = TimesInTable(*next, "d", "Ann");
      EXPECT_TRUE((added == 2 && ann == 1) || (added == 0 && ann == 0)) << what;
      if (added == 0) {
        // The first game's last day stands, to be played again.
        EXPECT_NE(next->Find("d/TICKR4.SAV"), nullptr) << what;
      }
      EXPECT_EQ(TimesInTable(*next, "d", "Cy"), 1) << what;
    }
    if (!stopped) break;
  }
}

// Regression: a kill right after the table was renamed into place left the
// save behind, and the next start entered the game a second time.
TEST(RecordsPhase, AKillRightAfterTheTablesRenameDoesNotDoubleTheGame) {
  MemoryStore store;
  store.MakeFolder("d");
  EarlierRecords(store, "d");
  TestGame t(true, 7);
  StoppedGame(t, store, "d");
  // Every operation is let through until the table's rename has happened.
  bool renamed = false;
  store.fault = [&](std::string_view op, const std::string& path) {
    if (renamed) store.stopAfter = store.changes;
    if (op == "rename" && path.rfind("d/TICKR4.TXT.tmp", 0) == 0) renamed = true;
    return Status::OK();
  };
  WriteGameRecords(t.game);
  ASSERT_TRUE(renamed);
  ASSERT_TRUE(store.Stopped());
  for (bool syncedOnly : {false, true}) {
    std::unique_ptr<MemoryStore> next = store.Image(syncedOnly);
    next->processId = store.processId + 1;
    // Not offered: the game stands at its results.
    TestGame u(true, 9);
    u.game.store = next.get();
    u.game.dataDir = "d";
    std::ostringstream err;
    EnterPendingResults(u.game, err);
    EXPECT_FALSE(OfferSavedGame(u.game, ResumeChoice::kResume));
    EXPECT_EQ(TimesInTable(*next, "d", "Ann"), 1);
    EXPECT_EQ(PlayersCounted(*next, "d"), 4);
  }
}

// Regression: when one record file could not be written (a full disk), the
// save was removed all the same and the result was lost; when only the book
// failed, the player stood in the table and not in the book, for good.
TEST(RecordsPhase, AFailedRecordFileKeepsTheWholeResultForTheNextStart) {
  for (const char* failing : {"d/TICKR4.TXT", "d/TICKR4.TK4"}) {
    MemoryStore store;
    store.MakeFolder("d");
    EarlierRecords(store, "d");
    TestGame t(true, 7);
    StoppedGame(t, store, "d");
    const std::string temp = std::string(failing) + ".tmp";
    store.fault = [&temp](std::string_view op, const std::string& path) {
      const bool full = op == "create" && path.rfind(temp, 0) == 0;
      return full ? Status::Error("No space left on device") : Status::OK();
    };
    WriteGameRecords(t.game);
    EXPECT_EQ(t.game.records.status.reason(), "No space left on device") << failing;
    // Neither file took the result: all or nothing.
    EXPECT_EQ(TimesInTable(store, "d", "Ann"), 0) << failing;
    EXPECT_EQ(PlayersCounted(store, "d"), 2) << failing;
    store.fault = nullptr;
    store.processId += 1;
    EXPECT_EQ(Start(store, "d"), kEntered) << failing;
    EXPECT_EQ(TimesInTable(store, "d", "Ann"), 1) << failing;
    EXPECT_EQ(PlayersCounted(store, "d"), 4) << failing;
    EXPECT_EQ(Files(store), (Names{"d/TICKR4.TK4", "d/TICKR4.TXT"})) << failing;
  }
}

// The table's replacement fails after the commit (a rename refused): the
// game says so (exit 4); the next start finishes the change, once.
TEST(RecordsPhase, ATableWhoseRenameFailsIsEnteredOnceByTheNextStart) {
  MemoryStore store;
  store.MakeFolder("d");
  EarlierRecords(store, "d");
  TestGame t(true, 7);
  StoppedGame(t, store, "d");
  store.fault = [](std::string_view op, const std::string& path) {
    const bool table = op == "rename" && path.rfind("d/TICKR4.TXT.tmp", 0) == 0;
    return table ? Status::Error("Operation not permitted") : Status::OK();
  };
  WriteGameRecords(t.game);
  EXPECT_EQ(t.game.records.status.reason(), "Operation not permitted");
  EXPECT_NE(ScreenText(t.con().screen).find("Could not save d/TICKR4.TXT: Operation not"),
            std::string::npos)
      << ScreenText(t.con().screen);
  store.fault = nullptr;
  store.processId += 1;
  // Finishing the committed change is entering the result: said as such.
  Status pending;
  EXPECT_EQ(Start(store, "d", &pending), kEntered);
  EXPECT_TRUE(pending.ok());
  EXPECT_EQ(TimesInTable(store, "d", "Ann"), 1);
  EXPECT_EQ(PlayersCounted(store, "d"), 4);
  EXPECT_EQ(Files(store), (Names{"d/TICKR4.TK4", "d/TICKR4.TXT"}));
}

// Regression: a record file that was a link to a pipe or a device was
// followed, and the pipe or device replaced by a regular file holding the
// table.
TEST(RecordsPhase, ALinkToAPipeOrADeviceIsNeverReplaced) {
  TempFolder folder;
  RealStore store;
  ASSERT_EQ(mkfifo(folder.File("pipe").c_str(), 0600), 0);
  ASSERT_EQ(symlink(folder.File("pipe").c_str(), folder.File("TICKR4.TXT").c_str()), 0);
  ASSERT_EQ(symlink("/dev/null", folder.File("TICKR4.TK4").c_str()), 0);
  TestGame t(true, 7);
  StoppedGame(t, store, folder.path);
  WriteGameRecords(t.game);
  EXPECT_EQ(t.game.records.status.reason(), kNotRegular);
  const std::string screen = ScreenText(t.con().screen);
  for (const char* name : {"TICKR4.TXT", "TICKR4.TK4"}) {
    EXPECT_NE(screen.find("Could not save " + folder.File(name) + ": " + kNotRegular),
              std::string::npos)
        << screen;
  }
  struct stat info {};
  ASSERT_EQ(stat(folder.File("pipe").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  ASSERT_EQ(stat("/dev/null", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
  // Once the links are gone, the next start enters the result, once.
  ASSERT_EQ(unlink(folder.File("TICKR4.TXT").c_str()), 0);
  ASSERT_EQ(unlink(folder.File("TICKR4.TK4").c_str()), 0);
  EXPECT_EQ(Start(store, folder.path), kEntered);
  EXPECT_EQ(TimesInTable(store, folder.path, "Ann"), 1);
  EXPECT_EQ(PlayersCounted(store, folder.path), 2);
  EXPECT_EQ(Start(store, folder.path), "");
}

// Regression: the lock file was opened through a link and with O_CREAT, and
// when it could not be opened at all (a folder of that name) the records
// were written unguarded. The lock is now the data folder itself: what is
// planted under the old name is never touched, and records are never
// written without the lock.
TEST(RecordsPhase, APlantedLockFileIsNeverFollowedNorSkipped) {
  TempFolder folder;
  TempFolder elsewhere;
  RealStore store;
  ASSERT_EQ(symlink(elsewhere.File("made").c_str(), folder.File("TICKR4.LCK").c_str()), 0);
  TestGame t(true, 7);
  StoppedGame(t, store, folder.path);
  WriteGameRecords(t.game);
  ASSERT_TRUE(t.game.records.status.ok()) << t.game.records.status.reason();
  EXPECT_TRUE(elsewhere.Names().empty());
  EXPECT_EQ(TimesInTable(store, folder.path, "Ann"), 1);
}

// A lock held by someone else for longer than the game waits: the game says
// so, keeps its result pending (exit 4), and the next start enters it.
TEST(RecordsPhase, ALockNotHadInTimeKeepsTheResultPending) {
  TempFolder folder;
  RealStore store;
  TestGame t(true, 7);
  t.calendar.date = "01-02-2019";
  StoppedGame(t, store, folder.path);
  t.game.recordsLockSeconds = 0.2;
  const pid_t holder = fork();
  if (holder == 0) {
    const int fd = open(folder.path.c_str(), O_RDONLY | O_DIRECTORY);
    flock(fd, LOCK_EX);
    pause();
    _exit(0);
  }
  usleep(100000);
  WriteGameRecords(t.game);
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(t.game.records.status.reason(), "the record files are in use by another game");
  EXPECT_NE(ScreenText(t.con().screen).find("The result is kept for the next start."),
            std::string::npos);
  EXPECT_EQ(folder.Names(), (Names{"TICKR4.SAV.result"}));
  // Entered by a start of another year, with the game's own date.
  EXPECT_EQ(Start(store, folder.path), kEntered);
  EXPECT_EQ(PlayersCounted(store, folder.path), 2);
  EXPECT_EQ(ReadRecordLines(store, folder.path, kOverallTableFile, 3)[2], " 2019 ");
}

// A save name whose file is not a regular file counts as taken.
TEST(RecordsPhase, ASaveNameThatIsNotARegularFileIsTaken) {
  TempFolder folder;
  RealStore store;
  ASSERT_EQ(mkfifo(folder.File("TICKR4.SAV").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(folder.File("TICKR4-2.SAV.idx").c_str(), 0600), 0);
  TestGame t(true, 7);
  StoppedGame(t, store, folder.path);
  EXPECT_EQ(t.game.save.name, "TICKR4-3.SAV");
  struct stat info {};
  ASSERT_EQ(stat(folder.File("TICKR4.SAV").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// Regression: with the lock file unopenable (a folder planted under its
// name), games ending together wrote their records unguarded and lost each
// other's. Eight games end at once beside such a folder: every player is
// counted.
TEST(RecordsPhaseDeathTest, EightGamesEndingTogetherBesideAPlantedLockFolderAreAllCounted) {
  TempFolder folder;
  ASSERT_EQ(mkdir(folder.File("TICKR4.LCK").c_str(), 0755), 0);
  {
    RealStore store;
    EarlierRecords(store, folder.path);
  }
  std::vector<pid_t> games;
  for (int i = 0; i < 8; ++i) {
    const pid_t child = fork();
    if (child == 0) {
      RealStore store;
      TestGame t(true, 7 + i);
      StoppedGame(t, store, folder.path);
      t.state().players[1].playerName = "Ann " + std::to_string(i);
      WriteGameRecords(t.game);
      _exit(t.game.records.status.ok() ? 0 : 4);
    }
    games.push_back(child);
  }
  for (pid_t game : games) {
    int status = 0;
    waitpid(game, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  RealStore store;
  EXPECT_EQ(Start(store, folder.path), "");
  EXPECT_EQ(PlayersCounted(store, folder.path), 2 + 8 * 2);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(TimesInTable(store, folder.path, "Ann " + std::to_string(i)), 1) << i;
  EXPECT_EQ(folder.Names(), (Names{"TICKR4.LCK", "TICKR4.TK4", "TICKR4.TXT"}));
}

// SIGKILL on real files, at a few points of the records phase: the next
// start enters the result once (or the last day stands when it was killed
// before its result was kept).
TEST(RecordsPhaseDeathTest, ASigkillAtARenameOrASyncEntersTheResultOnce) {
  struct Point {
    const char* operation;
    const char* path;  // the start of the path it acts on
    bool entered;      // whether the result was kept by then
  };
  const Point points[] = {
      {"rename", "TICKR4.SAV.result.tmp", false},
      {"sync", "TICKR4.TXT.tmp", true},
      {"rename", "TICKR4.JNL.tmp", true},
      {"rename", "TICKR4.TXT.tmp", true},
      // Right after the table's replacement: the book's is next.
      {"rename", "TICKR4.TK4.tmp", true},
      {"remove", "TICKR4.JNL", true},
  };
  for (const Point& point : points) {
    TempFolder folder;
    {
      RealStore store;
      EarlierRecords(store, folder.path);
    }
    const std::string at = folder.File(point.path);
    const pid_t child = fork();
    if (child == 0) {
      FaultyStore store;
      store.fault = [&](std::string_view op, const std::string& path) {
        if (op == point.operation && path.rfind(at, 0) == 0) raise(SIGKILL);
        return Status::OK();
      };
      TestGame t(true, 7);
      StoppedGame(t, store, folder.path);
      WriteGameRecords(t.game);
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << at;
    RealStore store;
    const std::string said = Start(store, folder.path);
    const int expected = point.entered ? 1 : 0;
    EXPECT_EQ(TimesInTable(store, folder.path, "Ann"), expected) << at << ": " << said;
    EXPECT_EQ(PlayersCounted(store, folder.path), 2 + 2 * expected) << at;
    Names left = folder.Names();
    left.erase(std::remove(left.begin(), left.end(), "TICKR4.SAV.lock"), left.end());
    EXPECT_EQ(left, point.entered ? (Names{"TICKR4.TK4", "TICKR4.TXT"})
                                  : (Names{"TICKR4.SAV", "TICKR4.TK4", "TICKR4.TXT"}))
        << at;
  }
}

}  // namespace

}  // namespace tickerhouse
