// An output stream onto a file of the store: what is put is kept until the
// stream is flushed, then appended in one write. A write that fails fails
// the stream, as a full disk does.
#pragma once

#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include "store/store.h"

namespace tickerhouse {

class FileStreamBuffer : public std::streambuf {
 public:
  explicit FileStreamBuffer(std::unique_ptr<WritableFile> file) : file_(std::move(file)) {}
  ~FileStreamBuffer() override;

 protected:
  int_type overflow(int_type ch) override;
  std::streamsize xsputn(const char* data, std::streamsize size) override;
  int sync() override;

 private:
  std::unique_ptr<WritableFile> file_;
  std::string pending_;
};

class FileStream : public std::ostream {
 public:
  explicit FileStream(std::unique_ptr<WritableFile> file)
      : std::ostream(nullptr), buffer_(std::move(file)) {
    rdbuf(&buffer_);
  }

 private:
  FileStreamBuffer buffer_;
};

}  // namespace tickerhouse
