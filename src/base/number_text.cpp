#include "base/number_text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tickerhouse {

namespace {

// What a number that is not a finite value shows: there is no digit to
// print, and a crash or an empty field would be worse than a plain word.
std::string NotFiniteText(float value) {
  if (std::isnan(value)) return " NAN";
  return value < 0 ? "-INF" : " INF";
}

// Whether a finite magnitude lies exactly half-way between its two
// neighbours with `places` decimals (a negative count rounds to tens,
// hundreds, ...). With the magnitude written as m * 2^e, m odd, twice the
// magnitude times 10^places is an odd whole number exactly when
// e = -(places + 1) and, for negative places, 5^-places divides m.
bool IsHalfway(float magnitude, int places) {
  const auto bits = std::bit_cast<std::uint32_t>(magnitude);
  const std::uint32_t biased = bits >> 23;
  std::uint32_t m = bits & 0x7FFFFFu;
  int e = -149;  // subnormals, and the scale of every mantissa below
  if (biased != 0) {
    m |= 0x800000u;
    e = static_cast<int>(biased) - 150;
  }
  if (m == 0) return false;
  const int zeros = std::countr_zero(m);
  m >>= zeros;
  e += zeros;
  if (e != -(places + 1)) return false;
  for (int i = places; i < 0; ++i) {
    if (m % 5 != 0) return false;
    m /= 5;
  }
  return true;
}

// Adds one to the last digit of a run of digits (a point among them is
// passed over), carrying; true when the carry runs out of the first digit,
// which leaves them all 0.
bool CarryUp(char* first, char* last) {
  while (last != first) {
    --last;
    if (*last == '.') continue;
    if (*last != '9') {
      ++*last;
      return false;
    }
    *last = '0';
  }
  return true;
}

// The magnitude with `places` decimals, "w.f" or "w" for none, rounded as
// the game rounds; the buffer has room for 41 + places characters.
// std::to_chars rounds the exact binary value to the nearest, and a half-way
// value to the even neighbour, while the game looks at the first digit
// dropped alone: 5 or more rounds up. So a half-way value is written with one
// decimal more, which is exact and ends in that 5, and rounded up here.
char* FixedChars(char* first, char* last, float magnitude, int places) {
  if (!IsHalfway(magnitude, places)) {
    return std::to_chars(first, last, static_cast<double>(magnitude), std::chars_format::fixed,
                         places)
        .ptr;
  }
  char* end = std::to_chars(first, last, static_cast<double>(magnitude), std::chars_format::fixed,
                            places + 1)
                  .ptr;
  --end;                      // the 5
  if (places == 0) --end;     // and the point before it
  if (CarryUp(first, end)) {  // 9.5 becomes 10
    std::memmove(first + 1, first, static_cast<std::size_t>(end - first));
    *first = '1';
    ++end;
  }
  return end;
}

constexpr int kSignificant = 7;
// Below this a whole number has at most seven digits: no exponent form.
constexpr float kWholeLimit = 1e7f;

// The seven significant digits of a finite, non-zero magnitude, rounded as
// the game rounds; gives the power of ten of the first digit.
int SevenDigits(float magnitude, char (&digits)[kSignificant]) {
  // "d.ddddddde+XX", with as many digits after the point as asked for.
  char text[32];
  const auto scientific = [&text, magnitude](int precision) {
    const char* end = std::to_chars(text, text + sizeof text, static_cast<double>(magnitude),
                                    std::chars_format::scientific, precision)
                          .ptr;
    const char* p = text + precision + 3;  // the sign of the exponent
    const bool negative = *p == '-';
    int power = 0;
    for (++p; p < end; ++p) power = power * 10 + (*p - '0');
    return negative ? -power : power;
  };
  int power = scientific(kSignificant - 1);
  // A value carried up into the next power of ten ended in 9s and was not
  // half-way at its seventh digit, so the power read here is its own. A
  // half-way value is exact with one digit more, its 5, and rounds up.
  const bool halfway = IsHalfway(magnitude, kSignificant - 1 - power);
  if (halfway) power = scientific(kSignificant);
  digits[0] = text[0];
  for (int i = 1; i < kSignificant; ++i) digits[i] = text[i + 1];
  if (halfway && CarryUp(digits, digits + kSignificant)) {
    digits[0] = '1';
    ++power;
  }
  return power;
}

}  // namespace

std::string NumberText(float value) {
  char text[kNumberTextBytes];
  return std::string(text, NumberTextChars(value, text));
}

std::size_t NumberTextChars(float value, char (&text)[kNumberTextBytes]) {
  if (!std::isfinite(value)) {
    const std::string word = NotFiniteText(value);
    return static_cast<std::size_t>(std::copy(word.begin(), word.end(), text) - text);
  }
  if (value == 0) {
    text[0] = ' ';  // -0 too: zero is never signed
    text[1] = '0';
    return 2;
  }
  // A whole number below ten million, as years, shares and most money are,
  // is its digits as they stand.
  if (std::fabs(value) < kWholeLimit && value == std::trunc(value)) {
    text[0] = value < 0 ? '-' : ' ';
    const char* end =
        std::to_chars(text + 1, text + kNumberTextBytes, std::abs(static_cast<long>(value))).ptr;
    return static_cast<std::size_t>(end - text);
  }

  char digits[kSignificant];
  const int power = SevenDigits(std::fabs(value), digits);
  int count = kSignificant;
  while (count > 1 && digits[count - 1] == '0') --count;

  // At most a sign, 7 digits, a point and 7 zeros, or "d.ddddddE-45".
  int n = 0;
  text[n++] = value < 0 ? '-' : ' ';
  // Digits before the point are power + 1 (zeros of a whole number
  // included); after it, the zeros that follow the point count too.
  const int before = power + 1;
  const int after = count - before;
  if (before > kSignificant || after > kSignificant) {
    text[n++] = digits[0];
    if (count > 1) {
      text[n++] = '.';
      for (int i = 1; i < count; ++i) text[n++] = digits[i];
    }
    text[n++] = 'E';
    text[n++] = power < 0 ? '-' : '+';
    n = static_cast<int>(std::to_chars(text + n, text + kNumberTextBytes, std::abs(power)).ptr -
                         text);
  } else if (before <= 0) {
    text[n++] = '.';
    for (int i = before; i < 0; ++i) text[n++] = '0';
    for (int i = 0; i < count; ++i) text[n++] = digits[i];
  } else {
    for (int i = 0; i < before; ++i) text[n++] = i < count ? digits[i] : '0';
    if (count > before) {
      text[n++] = '.';
      for (int i = before; i < count; ++i) text[n++] = digits[i];
    }
  }
  return static_cast<std::size_t>(n);
}

namespace {

bool IsFieldChar(char c) {
  return c == '#' || c == ',' || c == '.';
}

}  // namespace

std::string FormattedText(std::string_view format, float value) {
  // The field is the run from the first to the last of "#", "," and ".";
  // other characters stand ahead of it or behind it as they stand in the format.
  const std::size_t first = format.find_first_of("#,.");
  if (first == std::string_view::npos) return std::string(format);
  const std::size_t last = format.find_last_of("#,.");
  const std::string_view field = format.substr(first, last - first + 1);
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

  std::string text;
  for (char c : format.substr(0, last + 1)) {
    if (!IsFieldChar(c)) text.push_back(c);
  }
  if (!std::isfinite(value)) {
    const std::string word = NotFiniteText(value);
    text.append("%").append(word, word[0] == ' ' ? 1 : 0).append(tail);
    return text;
  }

  // "w...w.f...f" with `places` decimals; the largest float has 39 digits
  // before the point.
  const std::size_t room = 48 + static_cast<std::size_t>(places);
  char small[64];
  std::string large;
  char* digits = small;
  if (room > sizeof small) {
    large.resize(room);
    digits = large.data();
  }
  const char* end = FixedChars(digits, digits + room, std::fabs(value), places);
  const std::string_view fixed(digits, static_cast<std::size_t>(end - digits));
  const std::size_t dot =
      places > 0 ? fixed.size() - static_cast<std::size_t>(places) - 1 : fixed.size();
  std::string_view intDigits = fixed.substr(0, dot);
  const std::string_view fraction = places > 0 ? fixed.substr(dot + 1) : std::string_view();
  if (intDigits == "0") intDigits = {};
  const bool zero = intDigits.empty() && fraction.find_first_not_of('0') == std::string::npos;
  const bool negative = value < 0 && !zero;

  // The digits before the point with their separators, a comma for every
  // group of three counted from the point.
  const int commas =
      separators && !intDigits.empty() ? static_cast<int>((intDigits.size() - 1) / 3) : 0;
  const int sign = negative ? 1 : 0;
  int bodySize = static_cast<int>(intDigits.size()) + commas;
  bool leadingZero = false;
  bool overflow = false;
  if (bodySize == 0) {
    // A single 0 before the point when a position is left for it.
    if (sign + 1 <= positions) {
      leadingZero = true;
    } else if (sign > positions) {
      leadingZero = true;
      overflow = true;
    }
    bodySize = leadingZero ? 1 : 0;
  } else {
    overflow = sign + bodySize > positions;
  }

  if (overflow) {
    text.push_back('%');
  } else {
    text.append(static_cast<std::size_t>(positions - sign - bodySize), ' ');
  }
  if (negative) text.push_back('-');
  if (leadingZero) text.push_back('0');
  for (std::size_t i = 0; i < intDigits.size(); ++i) {
    if (commas > 0 && i > 0 && (intDigits.size() - i) % 3 == 0) text.push_back(',');
    text.push_back(intDigits[i]);
  }
  if (point != std::string_view::npos) text.append(".").append(fraction);
  text.append(tail);
  return text;
}

namespace {

// Classes of characters a number is read by: a flag for each character code.
struct CharClass {
  unsigned char member[256];
};

constexpr CharClass ClassOf(std::string_view members) {
  CharClass c{};
  for (char m : members) c.member[static_cast<unsigned char>(m)] = 1;
  return c;
}

constexpr CharClass kLeadingBlank = ClassOf(" \t\n");
constexpr CharClass kSign = ClassOf("+-");
constexpr CharClass kExponentLetter = ClassOf("EeDd");

bool Is(const CharClass& c, char ch) {
  return c.member[static_cast<unsigned char>(ch)] != 0;
}

// A run of digits: where it ends, and `digits` with the run's digits taken
// on as further digits of a whole number (exact while it has at most 15).
struct DigitRun {
  const char* end;
  std::uint64_t digits;
};

DigitRun ReadDigits(const char* p, const char* end, std::uint64_t digits) {
  for (; p != end; ++p) {
    const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
    if (digit > 9) break;
    digits = digits * 10 + digit;
  }
  return {p, digits};
}

// Significant digits passed on to the converter. Past this many, only
// whether any later digit is non-zero can matter for the nearest double (a
// half-way case needs at most 767 significant digits), so the rest is
// replaced by one sticky "1".
constexpr std::size_t kKeptDigits = 800;
// Beyond this, every exponent gives infinity or zero alike.
constexpr long long kExponentLimit = 100000;
// Exponent digits stop counting here; no text is long enough for its digit
// count to bring such an exponent back into range.
constexpr long long kPowerLimit = 1000000000000000;

// The short reading's bounds: below 10^15 every whole number is exact in a
// double, and so is every power of ten up to 10^22.
constexpr std::size_t kExactDigits = 15;
constexpr long long kExactPower = 22;
constexpr double kPowersOfTen[kExactPower + 1] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// 0.<digits of `whole`, then of `fraction`> x 10^exponent, the first digit
// not 0, rounded by the C library. Kept apart from the short reading, which
// most numbers take, so that its frame does not hold this one's buffer.
[[gnu::noinline]] double NearestDouble(std::string_view whole, std::string_view fraction,
                                       long long exponent) {
  // "0.<digits>e<exponent>", built in place.
  char normal[2 + kKeptDigits + 1 + 1 + 24];
  char* out = normal;
  *out++ = '0';
  *out++ = '.';
  const std::size_t fromWhole = std::min(whole.size(), kKeptDigits);
  const std::size_t fromFraction = std::min(fraction.size(), kKeptDigits - fromWhole);
  out = std::copy_n(whole.data(), fromWhole, out);
  out = std::copy_n(fraction.data(), fromFraction, out);
  const bool sticky = whole.find_first_not_of('0', fromWhole) != std::string_view::npos ||
                      fraction.find_first_not_of('0', fromFraction) != std::string_view::npos;
  if (sticky) *out++ = '1';
  exponent = std::clamp(exponent, -kExponentLimit, kExponentLimit);
  *out++ = 'e';
  out = std::to_chars(out, normal + sizeof normal - 1, exponent).ptr;
  *out = '\0';
  return std::strtod(normal, nullptr);
}

}  // namespace

float TextNumber(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end && Is(kLeadingBlank, *p)) ++p;
  bool negative = false;
  if (p != end && Is(kSign, *p)) negative = *p++ == '-';

  // The digits before and after the point, read once: as spans, and as one
  // whole number while there are few enough of them for it to be exact.
  DigitRun run = ReadDigits(p, end, 0);
  std::string_view whole(p, static_cast<std::size_t>(run.end - p));
  std::string_view fraction;
  p = run.end;
  if (p != end && *p == '.') {
    run = ReadDigits(++p, end, run.digits);
    fraction = std::string_view(p, static_cast<std::size_t>(run.end - p));
    p = run.end;
  }
  std::uint64_t digits = run.digits;
  if (whole.empty() && fraction.empty()) return 0;
  const bool exponentLetter = p != end && Is(kExponentLetter, *p);

  if (!exponentLetter && whole.size() + fraction.size() <= kExactDigits) {
    // Most numbers (every one a record file holds, every typed answer): the
    // digits are an exact double, and so is the power of ten, so their one
    // correctly rounded quotient is the nearest double.
    const double magnitude =
        static_cast<double>(digits) / kPowersOfTen[static_cast<int>(fraction.size())];
    return static_cast<float>(negative ? -magnitude : magnitude);
  }

  // An exponent counts only with at least one digit after its letter.
  long long power = 0;
  if (exponentLetter) {
    ++p;
    bool powerNegative = false;
    if (p != end && Is(kSign, *p)) powerNegative = *p++ == '-';
    for (; p != end; ++p) {
      const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
      if (digit > 9) break;
      if (power < kPowerLimit) power = power * 10 + digit;
    }
    if (powerNegative) power = -power;
  }

  // value = 0.<significant digits> x 10^exponent, leading zeros left out:
  // the digits are `whole` then `fraction`, after the zeros that lead them.
  long long exponent = power;
  const std::size_t wholeZeros = std::min(whole.find_first_not_of('0'), whole.size());
  whole.remove_prefix(wholeZeros);
  if (whole.empty()) {
    const std::size_t fractionZeros = std::min(fraction.find_first_not_of('0'), fraction.size());
    fraction.remove_prefix(fractionZeros);
    exponent -= static_cast<long long>(fractionZeros);
  }
  exponent += static_cast<long long>(whole.size());
  const std::size_t count = whole.size() + fraction.size();
  if (count == 0) return negative ? -0.0f : 0.0f;

  double magnitude = 0;
  const long long scale =
      exponent - static_cast<long long>(count);  // of the digits as a whole number
  if (count <= kExactDigits && scale >= -kExactPower && scale <= kExactPower) {
    // The same with an exponent, by a product or a quotient.
    digits = 0;
    for (char c : whole) digits = digits * 10 + static_cast<unsigned>(c - '0');
    for (char c : fraction) digits = digits * 10 + static_cast<unsigned>(c - '0');
    const double exact = static_cast<double>(digits);
    magnitude = scale >= 0 ? exact * kPowersOfTen[scale] : exact / kPowersOfTen[-scale];
  } else {
    magnitude = NearestDouble(whole, fraction, exponent);
  }
  return static_cast<float>(negative ? -magnitude : magnitude);
}

}  // namespace tickerhouse
