/*
 * Models a disk as two maps from path to shared node: names_ is what running code sees, durable_
 * what a power cut would leave. File operations pass Allow first, where a test can fail them or
 * stop the store; the scene-setting calls skip it. Open handles keep their node, so a rename or
 * removal does not cut them off. Bytes become durable through Sync and names through SyncFolder,
 * and a new file needs both. Image builds a second store from either map.
 */
#include "store/memory_store.h"

#include <algorithm>
#include <cstring>

namespace tickerhouse {

namespace {

// Beyond this many links in a row the path is taken to be a loop.
constexpr int kMaxLinkHops = 40;
// Where a chain of links that never ends leads: no path is this.
constexpr const char* kLoop = "\n";

Status Missing() {
  return Status::Error("No such file or directory");
}

class MemoryReadable : public ReadableFile {
 public:
  MemoryReadable(MemoryStore& store, std::string path, MemoryStore::NodePtr node)
      : store_(store), path_(std::move(path)), node_(std::move(node)) {}
  // Each handle keeps its own place in the node's live bytes, so it sees what is appended after it
  // was opened. With 10 bytes and a size of 8, reads give 8, then 2, then 0 with an OK status,
  // which is how the end shows.
  Status Read(char* data, std::size_t size, std::size_t* got) override {
    *got = 0;
    if (Status allowed = store_.Allow("read", path_, false); !allowed.ok()) return allowed;
    const std::string& bytes = node_->data;
    if (at_ >= bytes.size()) return Status::OK();
    *got = std::min(size, bytes.size() - at_);
    std::memcpy(data, bytes.data() + at_, *got);
    at_ += *got;
    return Status::OK();
  }

 private:
  MemoryStore& store_;
  std::string path_;
  MemoryStore::NodePtr node_;
  std::size_t at_ = 0;
};

class MemoryWritable : public WritableFile {
 public:
  MemoryWritable(MemoryStore& store, std::string path, MemoryStore::NodePtr node)
      : store_(store), path_(std::move(path)), node_(std::move(node)) {}
  Status Append(std::string_view data) override {
    if (Status allowed = store_.Allow("write", path_, true); !allowed.ok()) return allowed;
    // Written after a rename or a removal, the bytes still go to the file.
    node_->data.append(data);
    store_.Touch(*node_);
    return Status::OK();
  }
  Status Sync() override {
    if (Status allowed = store_.Allow("sync", path_, true); !allowed.ok()) return allowed;
    node_->synced = node_->data;
    return Status::OK();
  }
  Status Close() override { return store_.Allow("close", path_, false); }

 private:
  MemoryStore& store_;
  std::string path_;
  MemoryStore::NodePtr node_;
};

class MemoryLock : public LockedFile {
 public:
  MemoryLock(MemoryStore& store, std::string path, bool remove)
      : store_(store), path_(std::move(path)), remove_(remove) {}
  // The lock goes back through the store, so the store must outlive the locks it hands out.
  ~MemoryLock() override { store_.Unlock(path_, remove_); }

 private:
  MemoryStore& store_;
  std::string path_;
  bool remove_;
};

}  // namespace

// Gives top-level names the key "", which SyncFolder and List also make of ".", so that both
// spellings compare equal.
std::string MemoryStore::FolderKey(const std::string& path) {
  const std::string folder = FolderOf(path);
  return folder == "." ? "" : folder;
}

// The order matters: a change failed by fault is not counted. With stopAfter 2, the first two
// changes pass and the third sets stopped_ and fails; from then on reads fail too. A stopAfter of
// 0 stops at the first change, a negative one never.
Status MemoryStore::Allow(std::string_view operation, const std::string& path, bool change) {
  if (stopped_) return Status::Error("the program has stopped");
  if (fault) {
    if (Status failed = fault(operation, path); !failed.ok()) return failed;
  }
  if (!change) return Status::OK();
  if (stopAfter >= 0 && changes >= stopAfter) {
    stopped_ = true;
    return Status::Error("the program has stopped");
  }
  ++changes;
  return Status::OK();
}

// Whatever stood at the path is replaced by a node with a new id, while handles already open keep
// the old node.
MemoryStore::NodePtr MemoryStore::Make(const std::string& path, FileKind kind, bool durable) {
  auto node = std::make_shared<Node>();
  node->kind = kind;
  node->owner = userId;
  node->id = nextId_++;
  if (kind == FileKind::kFolder) node->permissions = 0755;
  Touch(*node);
  names_[path] = node;
  if (durable) durable_[path] = node;
  return node;
}

void MemoryStore::Put(const std::string& path, std::string_view bytes) {
  NodePtr node = Make(path, FileKind::kRegular, true);
  node->data.assign(bytes);
  node->synced.assign(bytes);
}

// Changes through the reference reach data but not synced or the modification time. Links are not
// followed: a link or folder at the path is replaced by an empty file.
std::string& MemoryStore::Bytes(const std::string& path) {
  auto it = names_.find(path);
  if (it != names_.end() && it->second->kind == FileKind::kRegular) return it->second->data;
  return Make(path, FileKind::kRegular, true)->data;
}

void MemoryStore::MakeFolder(const std::string& path) {
  Make(path, FileKind::kFolder, true);
}

// The target must not be empty, since Resolve looks at its first character.
void MemoryStore::MakeLink(const std::string& path, const std::string& target) {
  NodePtr node = Make(path, FileKind::kLink, true);
  node->data = node->synced = target;
  node->permissions = 0777;
}

void MemoryStore::MakeSpecial(const std::string& path) {
  Make(path, FileKind::kOther, true);
}

void MemoryStore::SetOwner(const std::string& path, std::uint32_t owner) {
  auto it = names_.find(path);
  if (it != names_.end()) it->second->owner = owner;
}

// Looks up the whole path at each hop, so links among its folders are not followed. On return, at
// holds the last name reached, even one that does not exist, so that a caller can make the file a
// dangling link points to; kLoop means the chain did not end.
MemoryStore::NodePtr MemoryStore::Resolve(const std::string& path, bool followLinks,
                                          std::string* at) const {
  std::string name = path;
  if (at != nullptr) *at = kLoop;
  // Hop 0 is the path itself, so a chain of 40 links still resolves and one of 41 does not.
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    auto it = names_.find(name);
    if (it == names_.end()) {
      if (at != nullptr) *at = name;
      return nullptr;
    }
    const NodePtr& node = it->second;
    if (!followLinks || node->kind != FileKind::kLink) {
      if (at != nullptr) *at = name;
      return node;
    }
    const std::string& to = node->data;
    const std::string folder = FolderKey(name);
    // A relative target counts from the link's own folder: a link "a/x" to "y" leads to "a/y",
    // while one to "/y" leads to "/y".
    name = to.front() == '/' || folder.empty() ? to : folder + "/" + to;
  }
  if (at != nullptr) *at = kLoop;
  return nullptr;
}

bool MemoryStore::IsFolder(const std::string& path) const {
  if (path.empty() || path == ".") return true;
  if (NodePtr node = Resolve(path, true)) return node->kind == FileKind::kFolder;
  // A folder is also any path that files stand in.
  return std::any_of(names_.begin(), names_.end(),
                     [&path](const auto& entry) { return FolderKey(entry.first) == path; });
}

// Skips Allow, so a test can still look after the store has stopped.
const std::string* MemoryStore::Find(const std::string& path) const {
  NodePtr node = Resolve(path, true);
  return node != nullptr && node->kind == FileKind::kRegular ? &node->data : nullptr;
}

std::vector<std::string> MemoryStore::Paths() const {
  std::vector<std::string> paths;
  for (const auto& entry : names_) paths.push_back(entry.first);
  return paths;
}

bool MemoryStore::Locked(const std::string& path) const {
  return std::find(locks_.begin(), locks_.end(), path) != locks_.end();
}

// The new store starts with no fault, stop or locks, and its change count at 0. If "abc" was
// synced and "d" appended after, a synced image holds "abc" and a full one "abcd".
std::unique_ptr<MemoryStore> MemoryStore::Image(bool syncedOnly) const {
  auto image = std::make_unique<MemoryStore>();
  image->processId = processId;
  image->userId = userId;
  image->nextId_ = nextId_;
  image->clock_ = clock_;
  // Two names of one file stay one file.
  std::map<const Node*, NodePtr> copies;
  const auto& names = syncedOnly ? durable_ : names_;
  for (const auto& [path, node] : names) {
    // One node can have two durable names: after a move from folder a to b with only b synced,
    // durable_ still has the old name as well.
    NodePtr& copy = copies[node.get()];
    if (copy == nullptr) {
      copy = std::make_shared<Node>(*node);
      if (syncedOnly && node->kind == FileKind::kRegular) copy->data = node->synced;
      copy->synced = copy->data;
    }
    image->names_[path] = copy;
    image->durable_[path] = copy;
  }
  return image;
}

Status MemoryStore::OpenForReading(const std::string& path, std::unique_ptr<ReadableFile>* file) {
  if (Status allowed = Allow("open", path, false); !allowed.ok()) return allowed;
  NodePtr node = Resolve(path, true);
  if (node == nullptr) return Missing();
  if (node->kind != FileKind::kRegular) return Status::Error("not a plain file");
  *file = std::make_unique<MemoryReadable>(*this, path, node);
  return Status::OK();
}

Status MemoryStore::CreateNewFile(const std::string& path, int permissions,
                                  std::unique_ptr<WritableFile>* file) {
  if (Status allowed = Allow("create", path, true); !allowed.ok()) return allowed;
  // A link counts as existing even when it leads nowhere, as with O_EXCL.
  if (names_.count(path) != 0) return Status::Error("File exists");
  if (!IsFolder(FolderKey(path))) return Missing();
  NodePtr node = Make(path, FileKind::kRegular, false);
  if (permissions >= 0) node->permissions = static_cast<std::uint32_t>(permissions);
  *file = std::make_unique<MemoryWritable>(*this, path, node);
  return Status::OK();
}

Status MemoryStore::OpenForAppending(const std::string& path, bool create,
                                     std::unique_ptr<WritableFile>* file) {
  if (Status allowed = Allow("append", path, create); !allowed.ok()) return allowed;
  std::string at;
  NodePtr node = Resolve(path, true, &at);
  if (node == nullptr) {
    if (!create || at == kLoop) return Missing();
    // Made where the links led, not at the path asked for, so that the link stays a link.
    node = Make(at, FileKind::kRegular, false);
  }
  if (node->kind == FileKind::kFolder) return Status::Error("Is a directory");
  *file = std::make_unique<MemoryWritable>(*this, path, node);
  return Status::OK();
}

Status MemoryStore::Info(const std::string& path, bool followLinks, FileInfo* info) {
  if (Status allowed = Allow("info", path, false); !allowed.ok()) return allowed;
  NodePtr node = Resolve(path, followLinks);
  if (node == nullptr) {
    // A folder that exists only because files stand in it has no node, so its size, time and ids
    // keep their defaults.
    if (!IsFolder(path)) return Missing();
    *info = FileInfo{};
    info->kind = FileKind::kFolder;
    info->owner = userId;
    info->permissions = 0755;
    return Status::OK();
  }
  *info = FileInfo{};
  info->kind = node->kind;
  info->size = node->data.size();
  info->modifiedNanoseconds = node->modified;
  info->owner = node->owner;
  info->permissions = node->permissions;
  info->device = 1;
  info->node = node->id;
  return Status::OK();
}

Status MemoryStore::ReadLink(const std::string& path, std::string* target) {
  if (Status allowed = Allow("readlink", path, false); !allowed.ok()) return allowed;
  auto it = names_.find(path);
  if (it == names_.end()) return Missing();
  if (it->second->kind != FileKind::kLink) return Status::Error("Invalid argument");
  *target = it->second->data;
  return Status::OK();
}

Status MemoryStore::Rename(const std::string& from, const std::string& to) {
  if (Status allowed = Allow("rename", from, true); !allowed.ok()) return allowed;
  auto it = names_.find(from);
  if (it == names_.end()) return Missing();
  if (from == to) return Status::OK();
  // Held here because erasing the entry may drop the last reference. A file already at the new
  // name loses it; durable_ keeps both names as they were until SyncFolder.
  NodePtr node = it->second;
  names_.erase(it);
  names_[to] = node;
  return Status::OK();
}

// Takes away a link itself, not its target. A synced image still has the name until its folder is
// synced.
Status MemoryStore::Remove(const std::string& path) {
  if (Status allowed = Allow("remove", path, true); !allowed.ok()) return allowed;
  auto it = names_.find(path);
  if (it == names_.end()) return Missing();
  if (it->second->kind == FileKind::kFolder) return Status::Error("Is a directory");
  names_.erase(it);
  return Status::OK();
}

// Dropping the folder's durable names before copying the current ones is what makes removals and
// renames last. Data is left alone: a new file written but never synced comes back empty in a
// synced image.
Status MemoryStore::SyncFolder(const std::string& folder) {
  const std::string key = folder == "." ? "" : folder;
  if (Status allowed = Allow("syncfolder", key, true); !allowed.ok()) return allowed;
  for (auto it = durable_.begin(); it != durable_.end();) {
    it = FolderKey(it->first) == key ? durable_.erase(it) : std::next(it);
  }
  for (const auto& [path, node] : names_) {
    if (FolderKey(path) == key) durable_[path] = node;
  }
  return Status::OK();
}

Status MemoryStore::List(const std::string& folder, std::vector<std::string>* names) {
  names->clear();
  const std::string key = folder == "." ? "" : folder;
  if (Status allowed = Allow("list", key, false); !allowed.ok()) return allowed;
  if (!IsFolder(key)) return Missing();
  for (const auto& entry : names_) {
    if (FolderKey(entry.first) != key) continue;
    names->push_back(key.empty() ? entry.first : entry.first.substr(key.size() + 1));
  }
  return Status::OK();
}

Status MemoryStore::CheckFolder(const std::string& folder) {
  if (Status allowed = Allow("checkfolder", folder, false); !allowed.ok()) return allowed;
  NodePtr node = Resolve(folder, true);
  if (node != nullptr && node->kind != FileKind::kFolder) return Status::Error("Not a directory");
  if (!IsFolder(folder)) return Missing();
  return Status::OK();
}

LockResult MemoryStore::Lock(const std::string& path, const LockOptions& options,
                             std::unique_ptr<LockedFile>* held) {
  // Lets go a lock the caller's pointer still has, which could otherwise make this very call busy.
  held->reset();
  if (!Allow("lock", path, true).ok()) return LockResult::kNoLock;
  std::string at;
  NodePtr node = Resolve(path, options.followLinks, &at);
  // A folder is locked as it stands; a missing file is made.
  const bool folder = node == nullptr && at != kLoop && IsFolder(at);
  if (node == nullptr && !folder) {
    if (at == kLoop || !IsFolder(FolderKey(at))) return LockResult::kNoLock;
    node = Make(at, FileKind::kRegular, false);
  }
  if (node != nullptr && node->kind == FileKind::kLink) return LockResult::kNoLock;
  // One process: a lock held cannot be waited for, so it is busy either way.
  if (Locked(at)) return LockResult::kBusy;
  locks_.push_back(at);
  *held = std::make_unique<MemoryLock>(*this, at, options.removeAfter);
  return LockResult::kHeld;
}

// Removal here skips Allow, so it is not counted as a change, and a locked folder is left in
// place.
void MemoryStore::Unlock(const std::string& path, bool remove) {
  // A program that stopped dead let its locks go and removed nothing.
  auto it = std::find(locks_.begin(), locks_.end(), path);
  if (it != locks_.end()) locks_.erase(it);
  if (!remove || stopped_) return;
  auto named = names_.find(path);
  if (named != names_.end() && named->second->kind == FileKind::kRegular) names_.erase(named);
}

bool MemoryStore::ProcessRuns(long process) {
  return process == processId ||
         std::find(running.begin(), running.end(), process) != running.end();
}

}  // namespace tickerhouse
