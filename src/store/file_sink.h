// A sink onto a file of the store: each write is one append, and the first
// that fails (a full disk, a file size limit) is the sink's fault.
#pragma once

#include <memory>
#include <string_view>
#include <utility>

#include "base/text_io.h"
#include "store/store.h"

namespace tickerhouse {

class FileSink : public TextSink {
 public:
  explicit FileSink(std::unique_ptr<WritableFile> file) : file_(std::move(file)) {}
  void Write(std::string_view text) override {
    if (fault_.ok() && !text.empty()) fault_ = file_->Append(text);
  }
  Status Fault() const override { return fault_; }

 private:
  std::unique_ptr<WritableFile> file_;
  Status fault_;
};

}  // namespace tickerhouse
