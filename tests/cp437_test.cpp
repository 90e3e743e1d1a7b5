#include "base/cp437.h"

#include <gtest/gtest.h>

#include <string>

#include "support/cp437_text.h"

namespace tickerhouse {

namespace {

std::string Code(int code) {
  return std::string(1, static_cast<char>(code));
}

TEST(Cp437, EveryCodeGoesToUtf8AndBack) {
  for (int code = 0; code < 256; ++code) {
    const std::string text = Cp437ToUtf8(Code(code));
    EXPECT_TRUE(IsValidUtf8(text)) << code;
    EXPECT_EQ(Utf8ToCp437(text), Code(code)) << code;
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<unsigned char>(code))), code);
  }
}

TEST(Cp437, KnownCharacters) {
  const struct {
    int code;
    char32_t ch;
  } cases[] = {
      {65, U'A'},       {27, 0x1B},       {127, 0x7F},      {128, U'\u00C7'}, {156, U'\u00A3'},
      {155, U'\u00A2'}, {158, U'\u20A7'}, {176, U'\u2591'}, {196, U'\u2500'}, {219, U'\u2588'},
      {224, U'\u03B1'}, {225, U'\u00DF'}, {230, U'\u00B5'}, {249, U'\u2219'}, {250, U'\u00B7'},
      {254, U'\u25A0'}, {255, U'\u00A0'},
  };
  for (const auto& c : cases) EXPECT_EQ(Cp437ToUnicode(static_cast<unsigned char>(c.code)), c.ch);
  EXPECT_EQ(Cp437ToUtf8("\x9C"
                        "1.50"),
            "\u00A3"
            "1.50");
  EXPECT_EQ(Utf8ToCp437("\u00A3"
                        "9.99"),
            "\x9C"
            "9.99");
}

// ASCII runs are passed over several bytes at a time: an upper-half code
// is found wherever it stands, at the run's start, middle or end.
TEST(Cp437, UpperHalfCodeIsFoundAtEveryPlaceInALine) {
  for (std::size_t at = 0; at < 20; ++at) {
    std::string text(20, 'a');
    text[at] = '\x9C';
    std::string expected(20, 'a');
    expected.replace(at, 1, "\u00A3");
    EXPECT_EQ(Cp437ToUtf8(text), expected) << at;
    EXPECT_EQ(AsciiRunEnd(text, 0), at);
    EXPECT_EQ(AsciiRunEnd(text, at + 1), text.size());
    std::string appended = "x";
    AppendCp437AsUtf8(appended, text);
    EXPECT_EQ(appended, "x" + expected) << at;
  }
}

TEST(Cp437, GlyphsNeverDrawAControlCode) {
  EXPECT_EQ(Cp437Glyph(0), U' ');
  EXPECT_EQ(Cp437Glyph(32), U' ');
  EXPECT_EQ(Cp437Glyph(1), U'\u263A');
  EXPECT_EQ(Cp437Glyph(7), U'\u2022');
  EXPECT_EQ(Cp437Glyph(13), U'\u266A');
  EXPECT_EQ(Cp437Glyph(27), U'\u2190');
  EXPECT_EQ(Cp437Glyph(31), U'\u25BC');
  EXPECT_EQ(Cp437Glyph(127), U'\u2302');
  EXPECT_EQ(Cp437Glyph(156), U'\u00A3');
  for (int code = 0; code < 256; ++code) {
    const char32_t g = Cp437Glyph(static_cast<unsigned char>(code));
    EXPECT_FALSE(g < 0x20 || (g >= 0x7F && g < 0xA0)) << code;
  }
  EXPECT_EQ(Cp437GlyphsToUtf8("\x1B[2J\x9C"), "\u2190[2J\u00A3");
}

TEST(Cp437, CharactersItLacksBecomeQuestionMarks) {
  const struct {
    const char* utf8;
    const char* cp437;
  } cases[] = {
      {"plain", "plain"},
      {"\x1B", "\x1B"},     // ESC is a code page 437 code
      {"\u009B", "?"},      // a C1 control is not
      {"a\u202Eb", "a?b"},  // nor a direction override
      {"\u263A", "?"},      // pictures are glyphs, not text
      {"\U0001F600x", "?x"},
      {"\xFF", "?"},  // bytes that are not UTF-8, one "?" each
      {"\x80\x80", "??"},
      {"\xC0\xAF", "??"},            // overlong "/"
      {"\xED\xA0\x80", "???"},       // a surrogate
      {"\xF4\x90\x80\x80", "????"},  // beyond U+10FFFF
      {"ab\xE2\x82", "ab??"},        // cut short at the end
      {"\xE2\x82"
       "c",
       "??c"},
      {"", ""},
      // Runs of ASCII longer than a word, before, between and after.
      {"Chairman of the board \u00A3 and \xFF of the banks",
       "Chairman of the board \x9C and ? of the banks"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToCp437(c.utf8), c.cp437) << c.utf8;
}

TEST(Cp437, ValidUtf8) {
  EXPECT_TRUE(IsValidUtf8(""));
  EXPECT_TRUE(IsValidUtf8("Smith \u00A3\u2591\U0001F600"));
  EXPECT_FALSE(IsValidUtf8("\x9C"));  // a raw code page 437 pound
  EXPECT_FALSE(IsValidUtf8("\xC0\x80"));
  EXPECT_FALSE(IsValidUtf8("\xED\xBF\xBF"));
  EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80"));
  EXPECT_FALSE(IsValidUtf8("\xE2\x82"));
  EXPECT_TRUE(IsValidUtf8("Chairman of the board \u00A3 and the banks"));
  EXPECT_FALSE(IsValidUtf8("Chairman of the board \u00A3 and \x9C the banks"));
  EXPECT_FALSE(IsValidUtf8("Chairman of the board and the banks\xE2"));
}

}  // namespace

}  // namespace tickerhouse
