// Files of a folder replaced together: all of them or none, whatever stops
// the program on the way (a kill, a power cut). Each new file is written
// beside the one it replaces and synced, and the folders are synced; then
// one journal naming every replacement and every removal is made durable:
// that is the commit. Then come the renames, the removals, and the journal
// goes. Whoever next takes the folder's records lock finishes a journal that
// a program which died after its commit left.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "store/held_lock.h"
#include "store/store.h"

namespace tickerhouse {

inline constexpr const char* kJournalFile = "TICKR4.JNL";

// The lock of a folder's record files: the folder itself, which no other
// user can plant, replace or point elsewhere. A wait of `seconds` that ends
// without it gives kBusy.
LockResult HoldRecordsLock(Store& store, const std::string& folder, double seconds, HeldLock* lock);

class FileTransaction {
 public:
  FileTransaction(Store& store, std::string folder);
  // Not committed: the new files written so far go, the old ones stand.
  ~FileTransaction();
  FileTransaction(const FileTransaction&) = delete;
  FileTransaction& operator=(const FileTransaction&) = delete;

  // Writes the new text of the folder's file `name` beside it (at the end
  // of its links). Only a regular file, or none, is replaced.
  Status Stage(const std::string& name, std::string_view text);
  // A file of the folder removed with the commit (a missing one is no
  // matter).
  void RemoveWith(const std::string& name);
  // What the change is, in a line of its own, for whoever finishes it.
  void Describe(std::string note) { note_ = std::move(note); }
  // The commit, then the replacements and removals. An error before the
  // journal stands leaves every old file as it was; once it stands, the
  // change is made, now or by the next holder of the lock, and an error
  // says only that it is not done yet. `committed` tells which, and
  // `failed` names the file (or folder) an error concerns.
  Status Commit(bool* committed, std::string* failed);

 private:
  struct Replacement {
    std::string temp;
    std::string target;
  };
  Store& store_;
  std::string folder_;
  std::vector<Replacement> staged_;
  std::vector<std::string> removals_;
  std::string note_;
  bool committed_ = false;
};

// Finishes the journal a dead program left in the folder, if there is one
// (hold the records lock). A damaged journal is kept aside as
// "TICKR4.JNL.bad"; the Status says what could not be done. `note` (when
// given) is set to what the finished change was (as Describe said), or ""
// when there was none.
Status FinishJournal(Store& store, const std::string& folder, std::string* note = nullptr);
// The paths a journal in the folder names (none without one): files that
// are no dead program's leftovers.
std::vector<std::string> JournalPaths(Store& store, const std::string& folder);

}  // namespace tickerhouse
