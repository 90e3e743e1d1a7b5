#include "store/transaction.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/signals.h"
#include "store/memory_store.h"
#include "store/real_store.h"
#include "store/record_file.h"
#include "support/faulty_store.h"
#include "support/temp_folder.h"

namespace tickerhouse {

namespace {

using Names = std::vector<std::string>;

// An ending signal after the commit, before the renames: the handler
// removes the temporaries it watches, but no longer those the journal
// names, so the next holder of the lock finishes the change.
TEST(FileTransactionDeathTest, ASignalAfterTheCommitLeavesTheJournalsFiles) {
  TempFolder dir;
  PutBytes(dir.File("T.TXT"), "old\r\n");
  EXPECT_EXIT(
      {
        InstallSignalHandlers(nullptr);
        FaultyStore store;
        store.fault = [](std::string_view op, const std::string& path) {
          if (op == "rename" && path.find("T.TXT.tmp") != std::string::npos) raise(SIGTERM);
          return Status::OK();
        };
        FileTransaction change(store, dir.path);
        if (!change.Stage("T.TXT", "new\r\n").ok()) _exit(1);
        bool committed = false;
        std::string failed;
        static_cast<void>(change.Commit(&committed, &failed));  // the signal ends it inside
        _exit(0);
      },
      testing::KilledBySignal(SIGTERM), "");
  RealStore store;
  ASSERT_TRUE(FinishJournal(store, dir.path).ok());
  EXPECT_EQ(GetBytes(dir.File("T.TXT")), "new\r\n");
  EXPECT_EQ(dir.Names(), Names{"T.TXT"});
}

// A dead game's temporaries go at the next start, except those a journal
// names: they are its committed change.
TEST(FileTransaction, DeadTemporariesThatAJournalNamesStay) {
  MemoryStore store;
  store.MakeFolder("d");
  store.Put("d/TICKR4.TXT", "old\r\n");
  {
    FileTransaction change(store, "d");
    ASSERT_TRUE(change.Stage("TICKR4.TXT", "new\r\n").ok());
    store.fault = [](std::string_view op, const std::string&) {
      return op == "rename" ? Status::Error("stopped") : Status::OK();
    };
    bool committed = false;
    std::string failed;
    EXPECT_FALSE(change.Commit(&committed, &failed).ok());
    // The journal's own rename was refused: nothing committed.
    EXPECT_FALSE(committed);
  }
  // Uncommitted, the temporary went with the transaction.
  EXPECT_EQ(store.Paths(), (Names{"d", "d/TICKR4.TXT"}));

  store.fault = nullptr;
  FileTransaction change(store, "d");
  ASSERT_TRUE(change.Stage("TICKR4.TXT", "new\r\n").ok());
  store.Put("d/TICKR4.TK4.tmp1000-0", "a dead game's");
  bool renamedJournal = false;
  store.fault = [&renamedJournal](std::string_view op, const std::string& path) {
    if (op != "rename") return Status::OK();
    if (path.find("TICKR4.JNL") != std::string::npos) {
      renamedJournal = true;
      return Status::OK();
    }
    return Status::Error("Operation not permitted");
  };
  bool committed = false;
  std::string failed;
  EXPECT_EQ(change.Commit(&committed, &failed).reason(), "Operation not permitted");
  EXPECT_TRUE(committed);
  EXPECT_EQ(failed, "d/TICKR4.TXT");
  store.fault = nullptr;
  store.processId = 1001;
  RemoveDeadTemporaries(store, "d");
  const Names left = store.Paths();
  EXPECT_EQ(left.size(), 4u);  // the folder, the table, the journal and its new table
  EXPECT_EQ(std::count(left.begin(), left.end(), "d/TICKR4.TK4.tmp1000-0"), 0);
  ASSERT_TRUE(FinishJournal(store, "d").ok());
  EXPECT_EQ(*store.Find("d/TICKR4.TXT"), "new\r\n");
  EXPECT_EQ(store.Paths(), (Names{"d", "d/TICKR4.TXT"}));
}

// A journal this program never wrote whole names nothing to trust.
TEST(FileTransaction, ADamagedJournalIsKeptAsideAndChangesNothing) {
  MemoryStore store;
  store.MakeFolder("d");
  store.Put("d/T.TXT", "old\r\n");
  store.Put("d/T.TXT.tmp5-0", "new\r\n");
  store.Put("d/TICKR4.JNL", "tickerhouse journal\nreplace T.TXT.tmp5-0\nover T.TXT\ncheck 0\n");
  const Status finished = FinishJournal(store, "d");
  EXPECT_EQ(finished.reason(),
            "the journal d/TICKR4.JNL is damaged; it was kept as TICKR4.JNL.bad");
  EXPECT_EQ(*store.Find("d/T.TXT"), "old\r\n");
  EXPECT_NE(store.Find("d/TICKR4.JNL.bad"), nullptr);
  EXPECT_EQ(store.Find("d/TICKR4.JNL"), nullptr);
}

}  // namespace

}  // namespace tickerhouse
