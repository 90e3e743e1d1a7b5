#include "store/file_stream.h"

namespace tickerhouse {

FileStreamBuffer::~FileStreamBuffer() {
  // What was never flushed is written as the stream goes; a failure then
  // has no one to tell.
  static_cast<void>(sync());
}

FileStreamBuffer::int_type FileStreamBuffer::overflow(int_type ch) {
  if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
  pending_.push_back(traits_type::to_char_type(ch));
  return ch;
}

std::streamsize FileStreamBuffer::xsputn(const char* data, std::streamsize size) {
  pending_.append(data, static_cast<std::size_t>(size));
  return size;
}

int FileStreamBuffer::sync() {
  if (pending_.empty()) return 0;
  const Status written = file_->Append(pending_);
  pending_.clear();
  return written.ok() ? 0 : -1;
}

}  // namespace tickerhouse
