// Files kept in memory behind the store, so that a fuzz target reads and
// writes its record files without touching the disk: thousands of runs a
// second instead of a few hundred, and nothing left behind.
#pragma once

#include "store/memory_store.h"

namespace tickerhouse {

using MemoryFiles = MemoryStore;

}  // namespace tickerhouse
