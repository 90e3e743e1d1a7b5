// The round trip of a record-file fuzz target: any bytes as the file load
// without fail, and what a save writes reads back to the same save. The files
// stay in memory, behind the file seam.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/game.h"
#include "memory_files.h"

namespace tickerhouse {

// Built once per process: a Game is the whole state and its screen, and a
// round trip touches only the record it loads, which `reset` empties before
// each load. The file and the copy of the first save keep their buffers from
// one input to the next.
struct RecordRoundTrip {
  MemoryFiles files;
  Game g;
  std::string path;
  std::string first;

  explicit RecordRoundTrip(const char* name) {
    static constexpr const char* kFolder = "data";
    g.store = &files;
    g.dataDir = kFolder;
    path = FolderFile(kFolder, name);
  }

  // Loads the input as the file, saves it, loads and saves again: both saves
  // must succeed and agree, and no temporary may be left beside the file.
  template <typename Reset, typename Load, typename Save>
  void Run(const std::uint8_t* data, std::size_t size, Reset reset, Load load, Save save) {
    // Only the file itself survives a round trip (checked below), so its
    // place and buffer serve the next input.
    files.Bytes(path).assign(reinterpret_cast<const char*>(data), size);
    reset(g);  // nothing of the input before may reach this one
    load(g);
    if (!save(g).ok()) __builtin_trap();
    first.assign(File());
    reset(g);
    load(g);
    if (!save(g).ok()) __builtin_trap();
    if (File() != first) __builtin_trap();
    if (files.Count() != 1) __builtin_trap();
  }

 private:
  const std::string& File() {
    const std::string* file = files.Find(path);
    if (file == nullptr) __builtin_trap();  // a save that left no file
    return *file;
  }
};

}  // namespace tickerhouse
