// Standard input, output and error as the program's sinks and sources:
// plain read and write on the file descriptors, with nothing held between
// a write and the descriptor.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/text_io.h"

namespace tickerhouse {

// Each Write is written whole before it returns (a short write is carried
// on, an interrupted one tried again).
class DescriptorSink : public TextSink {
 public:
  explicit DescriptorSink(int fd) : fd_(fd) {}
  void Write(std::string_view text) override;
  Status Fault() const override { return fault_; }

 private:
  int fd_;
  Status fault_;
};

// Lines read through a buffer of its own. Once the descriptor has said it
// has no more (Ctrl-D at a terminal, the end of a pipe, a read that
// failed), nothing more is read from it.
class DescriptorLineSource : public LineSource {
 public:
  explicit DescriptorLineSource(int fd) : fd_(fd) {}
  bool ReadLine(std::size_t keep, std::string* line) override;

 private:
  bool Fill();
  int fd_;
  char buffer_[4096];
  std::size_t next_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;
};

}  // namespace tickerhouse
