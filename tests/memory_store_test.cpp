#include "store/memory_store.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "store/held_lock.h"
#include "store/record_file.h"

namespace tickerhouse {

namespace {

std::string Bytes(const MemoryStore& store, const std::string& path) {
  const std::string* bytes = store.Find(path);
  return bytes != nullptr ? *bytes : "(none)";
}

// A file written, synced and renamed over another, step by step: what each
// image holds after each step.
TEST(MemoryStore, AnImageOfWhatWasSyncedLosesEverythingElse) {
  MemoryStore store;
  store.Put("d/T.TXT", "old");
  std::unique_ptr<WritableFile> file;
  ASSERT_TRUE(store.CreateNewFile("d/T.TXT.tmp", -1, &file).ok());
  ASSERT_TRUE(file->Append("new").ok());
  struct Step {
    const char* after;
    std::vector<std::string> all;     // T.TXT, T.TXT.tmp in an image of all written
    std::vector<std::string> synced;  // the same in an image of what was synced
  };
  auto check = [&store](const Step& step) {
    for (bool syncedOnly : {false, true}) {
      const std::unique_ptr<MemoryStore> image = store.Image(syncedOnly);
      const std::vector<std::string>& want = syncedOnly ? step.synced : step.all;
      EXPECT_EQ(Bytes(*image, "d/T.TXT"), want[0]) << step.after << " " << syncedOnly;
      EXPECT_EQ(Bytes(*image, "d/T.TXT.tmp"), want[1]) << step.after << " " << syncedOnly;
    }
  };
  check({"the write", {"old", "new"}, {"old", "(none)"}});
  ASSERT_TRUE(file->Sync().ok());
  check({"the file's sync", {"old", "new"}, {"old", "(none)"}});
  ASSERT_TRUE(store.SyncFolder("d").ok());
  check({"the folder's sync", {"old", "new"}, {"old", "new"}});
  ASSERT_TRUE(store.Rename("d/T.TXT.tmp", "d/T.TXT").ok());
  check({"the rename", {"new", "(none)"}, {"old", "new"}});
  ASSERT_TRUE(store.SyncFolder("d").ok());
  check({"the second folder sync", {"new", "(none)"}, {"new", "(none)"}});
  // Data appended after the last sync is lost with the power.
  ASSERT_TRUE(file->Append(" and more").ok());
  EXPECT_EQ(Bytes(*store.Image(false), "d/T.TXT"), "new and more");
  EXPECT_EQ(Bytes(*store.Image(true), "d/T.TXT"), "new");
}

TEST(MemoryStore, AStoreStoppedDeadChangesNothingMoreAndItsLocksGo) {
  MemoryStore store;
  store.Put("d/T.TXT", "old");
  HeldLock lock;
  ASSERT_EQ(lock.Hold(store, "d/L", LockOptions{}), LockResult::kHeld);
  store.stopAfter = store.changes + 1;
  ASSERT_FALSE(WriteRecordText(store, "d", "TICKR4.TXT", "a\r\n").ok());
  EXPECT_TRUE(store.Stopped());
  EXPECT_FALSE(store.Remove("d/T.TXT").ok());
  lock.Release();  // as the program's end would: it removes nothing now
  EXPECT_EQ(store.Paths(), (std::vector<std::string>{"d/L", "d/T.TXT", "d/TICKR4.TXT.tmp1000-0"}));
  const std::unique_ptr<MemoryStore> next = store.Image(false);
  next->processId = store.processId + 1;  // the next start
  EXPECT_FALSE(next->Stopped());
  HeldLock again;
  EXPECT_EQ(again.Hold(*next, "d/L", LockOptions{}), LockResult::kHeld);
  // The next start clears what the dead program left.
  RemoveDeadTemporaries(*next, "d");
  EXPECT_EQ(next->Paths(), (std::vector<std::string>{"d/L", "d/T.TXT"}));
}

TEST(MemoryStore, OnlyARegularFileIsReadAndLinksAreFollowed) {
  MemoryStore store;
  store.Put("d/REAL", "x\r\n");
  store.MakeLink("d/LINK", "REAL");
  store.MakeSpecial("d/PIPE");
  store.MakeFolder("d/SUB");
  std::unique_ptr<ReadableFile> file;
  EXPECT_TRUE(store.OpenForReading("d/LINK", &file).ok());
  EXPECT_EQ(store.OpenForReading("d/PIPE", &file).reason(), "not a plain file");
  EXPECT_EQ(store.OpenForReading("d/SUB", &file).reason(), "not a plain file");
  FileInfo info;
  ASSERT_TRUE(store.Info("d/LINK", false, &info).ok());
  EXPECT_EQ(info.kind, FileKind::kLink);
  ASSERT_TRUE(store.Info("d/LINK", true, &info).ok());
  EXPECT_EQ(info.kind, FileKind::kRegular);
  // A record file written through the link replaces its target.
  ASSERT_TRUE(WriteRecordText(store, "d", "LINK", "y\r\n").ok());
  EXPECT_EQ(Bytes(store, "d/REAL"), "y\r\n");
  ASSERT_TRUE(store.Info("d/LINK", false, &info).ok());
  EXPECT_EQ(info.kind, FileKind::kLink);
}

}  // namespace

}  // namespace tickerhouse
