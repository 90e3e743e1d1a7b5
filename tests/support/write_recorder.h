// An output stream's buffer that keeps each write it is handed apart, as the
// pieces a file or a pipe would be sent: a frame written in pieces shows as
// several.
#pragma once

#include <streambuf>
#include <string>
#include <vector>

namespace tickerhouse {

class WriteRecorder : public std::streambuf {
 public:
  std::vector<std::string> writes;

 protected:
  std::streamsize xsputn(const char* data, std::streamsize size) override {
    writes.emplace_back(data, static_cast<std::size_t>(size));
    return size;
  }
  int_type overflow(int_type ch) override {
    if (ch != traits_type::eof()) writes.emplace_back(1, static_cast<char>(ch));
    return ch;
  }
};

}  // namespace tickerhouse
