/*
 * Drops any old lock first, so relocking cannot meet its own hold.
 */
#include "store/held_lock.h"

namespace tickerhouse {

LockResult HeldLock::Hold(Store& store, const std::string& path, const LockOptions& options) {
  Release();
  return store.Lock(path, options, &lock_);
}

}  // namespace tickerhouse
