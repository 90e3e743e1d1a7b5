// Code page 437 and its meeting points with UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tickerhouse {

// The pound sign, code 156: one byte, one cell.
inline constexpr const char* kPound = "\x9C";

// The character a code stands for in text (files): codes 0..127 are ASCII,
// 128..255 the upper half (156 is U+00A3).
char32_t Cp437ToUnicode(unsigned char code);
// The glyph a cell shows: like Cp437ToUnicode, but 1..31 and 127 show as
// their pictures (27 is U+2190) and 0 as a blank, so no cell is a control.
char32_t Cp437Glyph(unsigned char code);
// The code of a character, or -1 when code page 437 lacks it.
int UnicodeToCp437(char32_t ch);

// Text conversions. Utf8ToCp437 turns characters code page 437 lacks, and
// bytes that are not valid UTF-8, into "?".
// Code page 437 text as UTF-8, appended to `out` (a file's text built line
// by line).
void AppendCp437AsUtf8(std::string& out, std::string_view text);
std::string Cp437GlyphsToUtf8(std::string_view text);
std::string Utf8ToCp437(std::string_view text);
// The one UTF-8 decoder: decodes the well-formed sequence at text[pos] into
// `ch` and gives its length, or 0 when the bytes there are not one (a stray
// continuation, an overlong form, a surrogate, beyond U+10FFFF, cut short).
std::size_t DecodeUtf8(std::string_view text, std::size_t pos, char32_t& ch);
// True when the bytes are valid UTF-8.
bool IsValidUtf8(std::string_view text);
// The end of the run of ASCII bytes (below 128) that starts at text[pos]:
// text.size() when the rest is all ASCII. ASCII reads the same in UTF-8 and
// code page 437.
std::size_t AsciiRunEnd(std::string_view text, std::size_t pos);
// Appends one character as UTF-8.
void AppendUtf8(std::string& out, char32_t ch);

}  // namespace tickerhouse
