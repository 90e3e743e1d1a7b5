#include "console/standard_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "base/limits.h"
#include "support/temp_folder.h"

namespace tickerhouse {

namespace {

// A file read through its descriptor, closed with the test.
struct OpenFile {
  int fd;
  explicit OpenFile(const std::string& path, int flags = O_RDONLY)
      : fd(::open(path.c_str(), flags)) {}
  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
};

std::vector<std::string> AllLines(LineSource& in, std::size_t keep) {
  std::vector<std::string> lines;
  for (std::string line; in.ReadLine(keep, &line);) lines.push_back(line);
  return lines;
}

// Lines of every length around the source's buffer, so that line ends fall
// at and across its edges; CR stays for the keyboard to take off.
TEST(DescriptorLineSource, GivesEveryLineAcrossItsBuffer) {
  TempFolder dir;
  std::vector<std::string> want;
  std::string text;
  for (std::size_t length = 0; length < 9000; length += 37) {
    want.push_back(std::string(length, static_cast<char>('a' + length % 26)) +
                   (length % 2 ? "\r" : ""));
    text += want.back() + "\n";
  }
  want.push_back("last, without LF");
  text += want.back();
  PutBytes(dir.File("in"), text);
  OpenFile file(dir.File("in"));
  DescriptorLineSource in(file.fd);
  EXPECT_EQ(AllLines(in, kMaxLineBytes), want);
  std::string line = "x";
  EXPECT_FALSE(in.ReadLine(kMaxLineBytes, &line)) << "the end stays the end";
  EXPECT_EQ(line, "");
}

TEST(DescriptorLineSource, KeepsOnlyALinesFirstBytes) {
  TempFolder dir;
  PutBytes(dir.File("in"), std::string(3 * 1024 * 1024, 'x') + "\n\nnext\n");
  OpenFile file(dir.File("in"));
  DescriptorLineSource in(file.fd);
  EXPECT_EQ(AllLines(in, 100), (std::vector<std::string>{std::string(100, 'x'), "", "next"}));
}

TEST(DescriptorLineSource, NothingAtAllIsTheEnd) {
  TempFolder dir;
  PutBytes(dir.File("in"), "");
  OpenFile file(dir.File("in"));
  DescriptorLineSource in(file.fd);
  std::string line;
  EXPECT_FALSE(in.ReadLine(kMaxLineBytes, &line));
}

// Once the descriptor has ended (Ctrl-D at a terminal), nothing more is
// read from it: what comes later is not an answer to this game.
TEST(DescriptorLineSource, ReadsNothingAfterTheEnd) {
  TempFolder dir;
  PutBytes(dir.File("in"), "a\n");
  OpenFile file(dir.File("in"));
  DescriptorLineSource in(file.fd);
  EXPECT_EQ(AllLines(in, kMaxLineBytes), std::vector<std::string>{"a"});
  PutBytes(dir.File("in"), "a\nlater\n");
  std::string line;
  EXPECT_FALSE(in.ReadLine(kMaxLineBytes, &line));
}

TEST(DescriptorSink, WritesEverythingInOrder) {
  TempFolder dir;
  OpenFile file(dir.File("out"), O_WRONLY | O_CREAT | O_TRUNC);
  ASSERT_GE(file.fd, 0);
  DescriptorSink out(file.fd);
  const std::string big(2 * 1024 * 1024, 'b');
  out.Write("first\n");
  out.Write("");
  out.Write(big);
  out.Write("last\n");
  EXPECT_TRUE(out.Fault().ok());
  EXPECT_EQ(GetBytes(dir.File("out")), "first\n" + big + "last\n");
}

TEST(DescriptorSink, AFailedWriteIsItsFault) {
  OpenFile full("/dev/full", O_WRONLY);
  ASSERT_GE(full.fd, 0);
  DescriptorSink out(full.fd);
  out.Write("frame\n");
  EXPECT_EQ(out.Fault().reason(), std::strerror(ENOSPC));
  DescriptorSink closed(-1);
  closed.Write("frame\n");
  EXPECT_EQ(closed.Fault().reason(), std::strerror(EBADF));
}

}  // namespace

}  // namespace tickerhouse
