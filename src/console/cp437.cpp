/*
 * Hands codes and text back unchanged in both directions; UnicodeToCp437 alone turns characters
 * away, with -1 from 128 up, and IsValidUtf8 accepts every text.
 */
#include "console/cp437.h"

// Not built yet.
char32_t Cp437ToUnicode(unsigned char code) { return code; }
char32_t Cp437Glyph(unsigned char code) { return code; }
int UnicodeToCp437(char32_t ch) { return ch < 128 ? static_cast<int>(ch) : -1; }
std::string Cp437ToUtf8(std::string_view text) { return std::string(text); }
std::string Cp437GlyphsToUtf8(std::string_view text) { return std::string(text); }
std::string Utf8ToCp437(std::string_view text) { return std::string(text); }
bool IsValidUtf8(std::string_view) { return true; }
void AppendUtf8(std::string& out, char32_t ch) { out.push_back(static_cast<char>(ch)); }
