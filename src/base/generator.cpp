#include "base/generator.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <iterator>
#include <string>

namespace tickerhouse {

int RandomSource::Draw(int n) {
  return 1 + static_cast<int>(std::floor(n * static_cast<double>(Unit())));
}

void MersenneRandom::Seed(std::uint32_t seed) {
  words_[0] = seed;
  for (int i = 1; i < kWords; ++i) {
    const std::uint32_t prev = words_[i - 1];
    words_[i] = 1812433253u * (prev ^ (prev >> 30)) + static_cast<std::uint32_t>(i);
  }
  used_ = kWords;
}

void MersenneRandom::NextBlock() {
  constexpr int kShift = 397;
  constexpr std::uint32_t kUpper = 0x80000000u;
  constexpr std::uint32_t kLower = 0x7fffffffu;
  constexpr std::uint32_t kTwist = 0x9908b0dfu;
  for (int k = 0; k < kWords; ++k) {
    const std::uint32_t y = (words_[k] & kUpper) | (words_[(k + 1) % kWords] & kLower);
    words_[k] = words_[(k + kShift) % kWords] ^ (y >> 1) ^ ((y & 1u) != 0 ? kTwist : 0u);
  }
  used_ = 0;
}

std::uint32_t MersenneRandom::Next() {
  if (used_ >= kWords) NextBlock();
  std::uint32_t z = words_[used_++];
  z ^= z >> 11;
  z ^= (z << 7) & 0x9d2c5680u;
  z ^= (z << 15) & 0xefc60000u;
  z ^= z >> 18;
  return z;
}

int MersenneRandom::Draw(int n) {
  // A unit is k / 2^24 exactly, k the top 24 bits of a word. Below 2^29,
  // n * k stays below 2^53, so the double product is exact and its floor is
  // the whole quotient: the same number in whole arithmetic.
  if (n < 0 || n >= 1 << 29) return RandomSource::Draw(n);
  return 1 + static_cast<int>(static_cast<std::uint64_t>(n) * (Next() >> 8) >> 24);
}

std::string MersenneRandom::StateText() const {
  std::string text;
  for (const std::uint32_t word : words_) text += std::to_string(word) + " ";
  text += std::to_string(used_);
  return text;
}

bool MersenneRandom::SetStateText(std::string_view text) {
  // Exactly 625 decimal numbers between single blanks or other white space:
  // 624 words, then the count used (at most 624).
  std::uint32_t words[kWords];
  std::size_t at = 0;
  auto number = [&](std::uint64_t most, std::uint64_t* value) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    const char* first = text.data() + at;
    const char* last = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(first, last, *value);
    if (ec != std::errc() || *value > most) return false;
    at += static_cast<std::size_t>(ptr - first);
    return true;
  };
  std::uint64_t value = 0;
  for (std::uint32_t& word : words) {
    if (!number(0xffffffffu, &value)) return false;
    word = static_cast<std::uint32_t>(value);
  }
  if (!number(kWords, &value)) return false;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  if (at != text.size()) return false;
  // The twist reads only the top bit of the first word: with it and every
  // other word 0 the generator gives 0 for ever, a state no seed leads to.
  if ((words[0] & 0x80000000u) == 0 &&
      std::all_of(words + 1, std::end(words), [](std::uint32_t w) { return w == 0; })) {
    return false;
  }
  std::copy(std::begin(words), std::end(words), words_);
  used_ = static_cast<int>(value);
  return true;
}

}  // namespace tickerhouse
