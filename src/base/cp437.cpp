/*
 * Converts between code page 437, one byte a character, and Unicode or UTF-8. One table of the
 * upper half serves both ways: indexed by code going out, and copied in character order for the
 * search coming back. The text conversions and the UTF-8 check use AsciiRunEnd to pass over ASCII
 * quickly and handle only the other bytes one character at a time. The derived tables are built on
 * first use and then only read.
 */
#include "base/cp437.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace tickerhouse {

namespace {

// Codes 128..255.
constexpr char16_t kUpperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 128-135
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 136-143
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 144-151
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 152-159
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 160-167
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 168-175
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 176-183
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // 184-191
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 192-199
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // 200-207
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 208-215
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // 216-223
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 224-231
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // 232-239
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 240-247
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // 248-255
};

// The pictures the PC shows for codes 1..31.
constexpr char16_t kControlPictures[32] = {
    0x0020,                                                          // 0 shows blank
    0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,          // 1-7
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 8-15
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 16-23
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 24-31
};

constexpr char32_t kHouse = 0x2302;  // code 127

}  // namespace

// Control codes come back unchanged, as file text needs its line ends. Code 156 reads entry 28,
// U+00A3.
char32_t Cp437ToUnicode(unsigned char code) {
  return code < 128 ? code : kUpperHalf[code - 128];
}

// The two special cases must come first, or Cp437ToUnicode would let control characters through.
// The pictures do not convert back: UnicodeToCp437 gives -1 for U+263A.
char32_t Cp437Glyph(unsigned char code) {
  if (code < 32) return kControlPictures[code];
  if (code == 127) return kHouse;
  return Cp437ToUnicode(code);
}

int UnicodeToCp437(char32_t ch) {
  if (ch < 128) return static_cast<int>(ch);
  // The table holds 16-bit characters, so nothing larger can be in it, and the cast below loses
  // nothing.
  if (ch > 0xFFFF) return -1;
  // The upper half by character, searched by halves.
  static const auto kByCharacter = [] {
    std::array<std::pair<char16_t, int>, 128> table{};
    for (int i = 0; i < 128; ++i) table[i] = {kUpperHalf[i], 128 + i};
    // Pairs sort by character first, which is the order the search needs.
    std::sort(table.begin(), table.end());
    return table;
  }();
  // The 0 is below every stored code (128 to 255), so the search stops at the character's own
  // entry and not past it.
  const auto found = std::lower_bound(kByCharacter.begin(), kByCharacter.end(),
                                      std::pair<char16_t, int>{static_cast<char16_t>(ch), 0});
  // For a missing character the search stops at the next larger one, so it must be compared:
  // U+00A4 lands on U+00A5 and gives -1.
  return found != kByCharacter.end() && found->first == ch ? found->second : -1;
}

void AppendUtf8(std::string& out, char32_t ch) {
  // Surrogates and values past U+10FFFF have no UTF-8 form; the replacement character keeps the
  // output well formed.
  if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) ch = 0xFFFD;
  if (ch < 0x80) {
    out.push_back(static_cast<char>(ch));
  } else if (ch < 0x800) {
    // U+00A3 becomes C2 A3: the top bits give 2, the low six 23 hex.
    out.push_back(static_cast<char>(0xC0 | (ch >> 6)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else if (ch < 0x10000) {
    // U+2190 becomes E2 86 90, from the parts 2, 6 and 10 hex.
    out.push_back(static_cast<char>(0xE0 | (ch >> 12)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (ch >> 18)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  }
}

std::size_t AsciiRunEnd(std::string_view text, std::size_t pos) {
  // Eight bytes at a time (a fixed-size copy is a plain load): the first top
  // bit set marks the byte. The last few bytes go one at a time.
  constexpr std::uint64_t kTopBits = 0x8080808080808080ull;
  // A word is read only when all of it lies inside the text: of 20 bytes, two words are read and
  // the last four are left to the loop below.
  for (std::uint64_t word; pos + sizeof word <= text.size(); pos += sizeof word) {
    std::memcpy(&word, text.data() + pos, sizeof word);
    const std::uint64_t top = word & kTopBits;
    if (top != 0) {
      // The first byte in memory is the lowest of the word on a little-endian machine and the
      // highest on a big-endian one. A hit in the third byte counts 23 zeros or 16, and both give
      // 2 when divided by 8.
      const int bit = std::endian::native == std::endian::little ? std::countr_zero(top)
                                                                 : std::countl_zero(top);
      return pos + static_cast<std::size_t>(bit) / 8;
    }
  }
  while (pos < text.size() && static_cast<unsigned char>(text[pos]) < 0x80) ++pos;
  return pos;
}

// The upper half's characters in UTF-8, made once: a file's text takes each
// with one append.
const std::array<std::string, 128>& UpperHalfUtf8() {
  static const auto kTable = [] {
    std::array<std::string, 128> table;
    for (std::size_t i = 0; i < table.size(); ++i) AppendUtf8(table[i], kUpperHalf[i]);
    return table;
  }();
  return kTable;
}

void AppendCp437AsUtf8(std::string& out, std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    // ASCII reads the same in both, so a run of it is copied whole.
    const std::size_t end = AsciiRunEnd(text, pos);
    out.append(text, pos, end - pos);
    // Without this stop the next line would read past the end of the text.
    if (end == text.size()) break;
    // The run ended at a byte of 128 or more, so the index is 0 to 127. The cast matters where
    // char is signed.
    out.append(UpperHalfUtf8()[static_cast<unsigned char>(text[end]) - 128]);
    pos = end + 1;
  }
}

// Goes byte by byte without copying ASCII runs, because codes below 32 and 127 must turn into
// pictures.
std::string Cp437GlyphsToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) AppendUtf8(out, Cp437Glyph(static_cast<unsigned char>(c)));
  return out;
}

// Each byte that does not begin a well-formed sequence becomes one "?", so
// a damaged line keeps its length in characters as far as it can.
std::string Utf8ToCp437(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    // ASCII reads the same in both, so a run of it is copied whole.
    const std::size_t end = AsciiRunEnd(text, pos);
    out.append(text.substr(pos, end - pos));
    if (end == text.size()) break;
    char32_t ch = 0;
    const std::size_t length = DecodeUtf8(text, end, ch);
    // Damaged bytes and characters the code page lacks both become "?", but they differ in how far
    // `pos` moves.
    const int code = length == 0 ? -1 : UnicodeToCp437(ch);
    out.push_back(code < 0 ? '?' : static_cast<char>(code));
    // A whole sequence is skipped at once, so E2 82 AC gives one "?"; cut short to E2 82 at the
    // end, it gives two.
    pos = end + (length == 0 ? 1 : length);
  }
  return out;
}

// `pos` must be inside the text, since the lead byte is read unchecked. On a return of 0, `ch` may
// hold a partial value, so callers look at the length first.
std::size_t DecodeUtf8(std::string_view text, std::size_t pos, char32_t& ch) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) {
    ch = lead;
    return 1;
  }
  std::size_t length;
  char32_t min;
  // C0 and C1 could begin only overlong forms and 80 to BF are continuations, so they fall through
  // to 0, as do leads above F4.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, ch = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, ch = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, ch = lead & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  // Checked before the loop reads on, so a sequence cut short never reads past the end.
  if (text.size() - pos < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(pos + i);
    if ((next & 0xC0) != 0x80) return 0;
    ch = (ch << 6) | (next & 0x3F);
  }
  // The lead byte alone does not rule these out: E0 80 80 decodes to 0, below its minimum 800 hex,
  // and F4 90 80 80 to 110000 hex.
  if (ch < min || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return 0;
  return length;
}

// Empty text is valid. After each sequence the ASCII run is skipped again, so DecodeUtf8 sees only
// bytes of 128 or more.
bool IsValidUtf8(std::string_view text) {
  std::size_t pos = AsciiRunEnd(text, 0);
  while (pos < text.size()) {
    char32_t ch = 0;
    const std::size_t length = DecodeUtf8(text, pos, ch);
    if (length == 0) return false;
    pos = AsciiRunEnd(text, pos + length);
  }
  return true;
}

}  // namespace tickerhouse
