// A fresh folder under /tmp for one test, removed with everything in it when
// the test ends; and whole-file reading and writing of raw bytes.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/real_store.h"
#include "support/record_lines.h"

namespace tickerhouse {

// The names in a folder, sorted.
inline std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

struct TempFolder {
  std::string path;
  TempFolder() {
    char pattern[] = "/tmp/tickerhouse-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) throw std::runtime_error("cannot make a folder under /tmp");
    path = made;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string File(const std::string& name) const { return path + "/" + name; }
  // The names in the folder, sorted.
  std::vector<std::string> Names() const { return NamesIn(path); }
};

inline void PutBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string GetBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool Exists(const std::string& path) {
  return std::filesystem::exists(path);
}

// Lines joined with CR LF after each, as the record files stand on disk.
inline std::string CrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  return text;
}

// Every line of a file, as the game reads its record files.
inline std::vector<std::string> FileLines(const std::string& path) {
  RealStore store;
  return ReadRecordLines(store, "", path, kAllLines);
}

}  // namespace tickerhouse
