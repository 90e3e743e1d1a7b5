#include "console/number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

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

}  // namespace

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

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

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

}  // namespace

float TextNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

  // value = 0.<digits> x 10^exponent, leading zeros left out.
  std::string digits;
  long long exponent = 0;
  bool sticky = false;
  bool anyDigit = false;
  const auto take = [&](char c, bool beforePoint) {
    anyDigit = true;
    if (digits.empty() && c == '0') {
      if (!beforePoint) --exponent;
      return;
    }
    if (digits.size() < kKeptDigits) {
      digits.push_back(c);
    } else if (c != '0') {
      sticky = true;
    }
    if (beforePoint) ++exponent;
  };
  while (i < text.size() && IsDigit(text[i])) take(text[i++], true);
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) take(text[i++], false);
  }
  if (!anyDigit) return 0;

  // An exponent counts only with at least one digit after its letter.
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    std::size_t j = i + 1;
    bool expNegative = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) expNegative = text[j++] == '-';
    if (j < text.size() && IsDigit(text[j])) {
      long long power = 0;
      while (j < text.size() && IsDigit(text[j])) {
        if (power < kPowerLimit) power = power * 10 + (text[j] - '0');
        ++j;
      }
      exponent += expNegative ? -power : power;
    }
  }

  double magnitude = 0;
  if (!digits.empty()) {
    if (sticky) digits.push_back('1');
    if (exponent > kExponentLimit) exponent = kExponentLimit;
    if (exponent < -kExponentLimit) exponent = -kExponentLimit;
    const std::string normal = "0." + digits + "e" + std::to_string(exponent);
    magnitude = std::strtod(normal.c_str(), nullptr);
  }
  return static_cast<float>(negative ? -magnitude : magnitude);
}
