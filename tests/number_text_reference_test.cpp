// The number forms against the hand-written digit code they replaced, kept
// here as the reference: the exact decimal digits of a float from printf,
// rounded by hand. On millions of values of every magnitude the two must
// give the same text.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <string_view>

#include "base/number_text.h"

namespace tickerhouse {

namespace {
namespace reference {

// What a number that is not a finite value shows: there is no digit to
// print, and a crash or an empty field would be worse than a plain word.
std::string NotFiniteText(float value) {
  if (std::isnan(value)) return " NAN";
  return value < 0 ? "-INF" : " INF";
}

// The exact decimal digits of a finite, non-zero float's magnitude:
// value = 0.d1 d2 d3 ... x 10^exponent with d1 != 0. Every float has at most
// 112 significant decimal digits and glibc prints them exactly, the rest zeros.
struct Digits {
  std::string digits;
  int exponent = 0;
};

Digits ExactDigits(float value) {
  char text[160];
  std::snprintf(text, sizeof text, "%.120e", std::fabs(static_cast<double>(value)));
  Digits d;
  d.digits.push_back(text[0]);
  const char* p = text + 2;  // past "d."
  while (*p != 'e') d.digits.push_back(*p++);
  d.exponent = std::atoi(p + 1) + 1;
  return d;
}

// Keeps the first `keep` digits, the next one deciding: 5 or more rounds the
// kept digits up (with carry), anything less leaves them. A carry out of the
// first digit adds a leading 1 and raises the exponent (all kept digits are
// then zeros).
void RoundDigits(Digits& d, std::size_t keep) {
  if (d.digits.size() <= keep) return;
  const bool up = d.digits[keep] >= '5';
  d.digits.resize(keep);
  if (!up) return;
  std::size_t i = keep;
  while (i > 0) {
    --i;
    if (d.digits[i] != '9') {
      ++d.digits[i];
      return;
    }
    d.digits[i] = '0';
  }
  d.digits.insert(d.digits.begin(), '1');
  ++d.exponent;
}

std::string NumberText(float value) {
  if (!std::isfinite(value)) return NotFiniteText(value);
  if (value == 0) return " 0";  // -0 too: zero is never signed

  std::string text = value < 0 ? "-" : " ";
  Digits d = ExactDigits(value);
  RoundDigits(d, 7);
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  const int count = static_cast<int>(d.digits.size());

  // Digits before the point are `exponent` (zeros of a whole number
  // included); after it, the zeros that follow the point count too.
  const int before = d.exponent;
  const int after = count - d.exponent;
  if (before > 7 || after > 7) {
    const int exponent = d.exponent - 1;
    text += d.digits[0];
    if (count > 1) text.append(".").append(d.digits, 1);
    text += exponent < 0 ? "E-" : "E+";
    text += std::to_string(exponent < 0 ? -exponent : exponent);
    return text;
  }
  if (before <= 0) {
    text.append(".").append(static_cast<std::size_t>(-before), '0').append(d.digits);
  } else if (count <= before) {
    text.append(d.digits).append(static_cast<std::size_t>(before - count), '0');
  } else {
    const auto split = static_cast<std::size_t>(before);
    text.append(d.digits, 0, split).append(".").append(d.digits, split);
  }
  return text;
}

std::string FormattedText(std::string_view format, float value) {
  // The field is the run from the first to the last of "#", "," and ".";
  // other characters stand ahead of it or behind it as they stand in the format.
  const std::size_t first = format.find_first_of("#,.");
  if (first == std::string_view::npos) return std::string(format);
  const std::size_t last = format.find_last_of("#,.");
  const std::string_view field = format.substr(first, last - first + 1);
  std::string lead;
  for (char c : format.substr(0, last + 1)) {
    if (c != '#' && c != ',' && c != '.') lead.push_back(c);
  }
  const std::string_view tail = format.substr(last + 1);

  const std::size_t point = field.find('.');
  const std::string_view whole = field.substr(0, point);
  int positions = 0;  // a "," counts as a position of its own
  for (char c : whole) positions += c == '#' || c == ',';
  const bool separators = whole.find(',') != std::string_view::npos;
  int places = 0;
  if (point != std::string_view::npos) {
    for (char c : field.substr(point + 1)) places += c == '#';
  }

  if (!std::isfinite(value)) {
    std::string text = NotFiniteText(value);
    if (text[0] == ' ') text.erase(0, 1);
    return lead + "%" + text + std::string(tail);
  }

  // The exact digits of the magnitude in fixed form: every float has at most
  // 149 decimals, so 150 places hold them all.
  char exact[220];
  std::snprintf(exact, sizeof exact, "%.150f", std::fabs(static_cast<double>(value)));
  const std::string_view exactText = exact;
  const std::size_t dot = exactText.find('.');
  Digits d;
  d.digits = std::string(exactText.substr(0, dot)) + std::string(exactText.substr(dot + 1));
  d.exponent = static_cast<int>(dot);
  RoundDigits(d, static_cast<std::size_t>(d.exponent + places));

  std::string intDigits = d.digits.substr(0, static_cast<std::size_t>(d.exponent));
  const std::string fraction = d.digits.substr(static_cast<std::size_t>(d.exponent));
  intDigits.erase(0, std::min(intDigits.find_first_not_of('0'), intDigits.size()));
  const bool zero = intDigits.empty() && fraction.find_first_not_of('0') == std::string::npos;
  const bool negative = value < 0 && !zero;

  std::string body;  // the digits before the point, with separators
  for (std::size_t i = 0; i < intDigits.size(); ++i) {
    if (separators && i > 0 && (intDigits.size() - i) % 3 == 0) body.push_back(',');
    body.push_back(intDigits[i]);
  }
  const int sign = negative ? 1 : 0;
  bool overflow = false;
  if (body.empty()) {
    // A single 0 before the point when a position is left for it.
    if (sign + 1 <= positions) {
      body = "0";
    } else if (sign > positions) {
      body = "0";
      overflow = true;
    }
  } else {
    overflow = sign + static_cast<int>(body.size()) > positions;
  }

  std::string text = lead;
  if (overflow) {
    text += "%";
  } else {
    text.append(static_cast<std::size_t>(positions - sign - static_cast<int>(body.size())), ' ');
  }
  if (negative) text += "-";
  text += body;
  if (point != std::string_view::npos) text.append(".").append(fraction);
  text.append(tail);
  return text;
}

}  // namespace reference

// Every format the game uses, and a few more of the same kind.
constexpr std::string_view kFormats[] = {
    "###",       "##.#", "#.##", "##.##",    "###.##",    "####",    "#,###", "\x9C#.##",
    "\x9C##.##", ".##",  "#",    "##,###.#", "#####.###", "#.#####", ".",
};

// Compares both forms on `count` values from `next`, each value through the
// number text form and through one format, in turn; stops at the first few
// differences.
template <typename Next>
void ExpectSameAsReference(int count, Next next) {
  int differences = 0;
  for (int i = 0; i < count && differences < 10; ++i) {
    const float value = next();
    const std::string text = NumberText(value);
    const std::string expected = reference::NumberText(value);
    if (text != expected) {
      ++differences;
      ADD_FAILURE() << "NumberText(" << std::hexfloat << value << ") gives \"" << text
                    << "\", the reference \"" << expected << '"';
    }
    const std::string_view format = kFormats[static_cast<std::size_t>(i) % std::size(kFormats)];
    const std::string field = FormattedText(format, value);
    const std::string expectedField = reference::FormattedText(format, value);
    if (field != expectedField) {
      ++differences;
      ADD_FAILURE() << "FormattedText(\"" << format << "\", " << std::hexfloat << value
                    << ") gives \"" << field << "\", the reference \"" << expectedField << '"';
    }
  }
}

// Each kind of value has its own test, so they run side by side.
constexpr int kValuesPerKind = 500000;

TEST(NumberFormsMatchReference, EveryBitPattern) {
  // Every exponent of a finite float alike, both signs, subnormals too.
  std::mt19937 g(1);
  ExpectSameAsReference(kValuesPerKind, [&] {
    float value;
    do value = std::bit_cast<float>(static_cast<std::uint32_t>(g()));
    while (!std::isfinite(value));
    return value;
  });
}

TEST(NumberFormsMatchReference, ValuesTheGameShows) {
  // Spread evenly over the magnitudes of prices, money, dividends and
  // yields, from a millionth to a thousand million.
  std::mt19937 g(2);
  std::uniform_real_distribution<double> power(-6, 9);
  ExpectSameAsReference(kValuesPerKind, [&] {
    const auto value = static_cast<float>(std::pow(10.0, power(g)));
    return g() % 4 == 0 ? -value : value;
  });
}

TEST(NumberFormsMatchReference, HalfwayValues) {
  // m / 2^s with m odd lies exactly half-way at s - 1 decimals: the case the
  // game rounds away from zero where the standard library goes to the even
  // neighbour. Mantissas of every size meet the seventh significant digit
  // as well as the decimals of the fields; odd multiples of 5 above ten
  // million are half-way at the tens.
  std::mt19937 g(3);
  ExpectSameAsReference(kValuesPerKind, [&] {
    float value;
    if (g() % 8 == 0) {
      value = static_cast<float>(10000005 + 10 * (g() % 677720));
    } else {
      const int bits = 1 + static_cast<int>(g() % 24);
      const std::uint32_t m = (g() & ((1u << bits) - 1)) | 1u;
      value = std::ldexp(static_cast<float>(m), -1 - static_cast<int>(g() % 40));
    }
    return g() % 2 == 0 ? -value : value;
  });
}

TEST(NumberFormsMatchReference, NearDecimalBoundaries) {
  // The floats nearest to, and a few steps either side of, the points where
  // a decimal rounds the other way (k + 1/2 at some place), and of whole
  // powers of ten, where the digits carry into a new one.
  std::mt19937 g(4);
  ExpectSameAsReference(kValuesPerKind, [&] {
    const int place = static_cast<int>(g() % 16) - 8;
    double point = std::pow(10.0, -place);
    if (g() % 4 != 0) point *= (static_cast<double>(g() % 100000000) + 0.5);
    float value = static_cast<float>(point);
    for (int steps = static_cast<int>(g() % 7) - 3; steps != 0; steps += steps < 0 ? 1 : -1) {
      value = std::nextafter(value, steps < 0 ? 0.0f : std::numeric_limits<float>::infinity());
    }
    return g() % 2 == 0 ? -value : value;
  });
}

TEST(NumberFormsMatchReference, WholeNumbers) {
  // Whole numbers of every size up to past the seven digits, where the
  // exponent form begins, and the floats either side of them.
  std::mt19937 g(6);
  ExpectSameAsReference(kValuesPerKind, [&] {
    const int digits = 1 + static_cast<int>(g() % 9);
    float value = static_cast<float>(g() % static_cast<std::uint32_t>(std::pow(10.0, digits)));
    if (g() % 4 == 0) value = std::nextafter(value, g() % 2 == 0 ? 0.0f : 1e10f);
    return g() % 2 == 0 ? -value : value;
  });
}

TEST(NumberFormsMatchReference, EdgeValues) {
  const float values[] = {0.0f,
                          -0.0f,
                          std::numeric_limits<float>::min(),
                          std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::lowest(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN(),
                          0.5f,
                          9999999.5f,
                          99999995.0f,
                          0.95f,
                          0.995f,
                          0.9999999f,
                          1e-7f,
                          1e7f,
                          16777215.0f,
                          16777216.0f};
  for (float value : values) {
    EXPECT_EQ(NumberText(value), reference::NumberText(value)) << value;
    for (std::string_view format : kFormats) {
      EXPECT_EQ(FormattedText(format, value), reference::FormattedText(format, value))
          << format << " " << value;
    }
  }
}

TEST(NumberFormsMatchReference, LongFractions) {
  // A format with more decimals than any float has digits.
  const std::string format = "#." + std::string(120, '#');
  std::mt19937 g(5);
  for (int i = 0; i < 2000; ++i) {
    float value;
    do value = std::bit_cast<float>(static_cast<std::uint32_t>(g()));
    while (!std::isfinite(value));
    ASSERT_EQ(FormattedText(format, value), reference::FormattedText(format, value)) << value;
  }
}

}  // namespace

}  // namespace tickerhouse
