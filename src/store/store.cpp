/*
 * Joins and splits paths as text alone, without asking the store what stands there.
 */
#include "store/store.h"

namespace tickerhouse {

std::string FolderFile(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder + "/" + name;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // For "/a" the cut below would leave an empty string.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace tickerhouse
