#include "records/record_file.h"

#include "game/game.h"

// Not built yet.
int FileOps::Open(const char*, int, int) { return -1; }
long FileOps::Write(int, const void*, unsigned long) { return -1; }
int FileOps::Fsync(int) { return -1; }
int FileOps::Close(int) { return -1; }
int FileOps::Rename(const char*, const char*) { return -1; }
int FileOps::Unlink(const char*) { return -1; }
std::string RecordPath(const Game&, const std::string& fileName) { return fileName; }
std::vector<std::string> ReadRecordLines(const std::string&) { return {}; }
bool WriteRecordFile(FileOps*, const std::string&, const std::vector<std::string>&, std::string*) {
  return false;
}
void SaveRecordFile(Game&, const std::string&, const std::vector<std::string>&) {}
