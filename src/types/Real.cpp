#include "types/Real.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <system_error>

#include "types/Values.h"

namespace minidb {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The parts of a literal's text, without its sign: the digits before and
// after the point, and the exponent's text with its sign.
struct LiteralParts {
  std::string_view whole;
  std::string_view fraction;
  std::string_view exponent;
};

std::size_t digitRun(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && isDigit(text[end])) ++end;
  return end - at;
}

// Splits the unsigned part of a literal; false when it is not of the shape.
bool splitLiteral(std::string_view text, LiteralParts& parts) {
  std::size_t at = 0;
  parts.whole = text.substr(at, digitRun(text, at));
  at += parts.whole.size();
  if (at < text.size() && text[at] == '.') {
    ++at;
    parts.fraction = text.substr(at, digitRun(text, at));
    at += parts.fraction.size();
  }
  if (parts.whole.empty() && parts.fraction.empty()) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    const std::size_t start = at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    const std::size_t digits = digitRun(text, at);
    if (digits == 0) return false;
    at += digits;
    parts.exponent = text.substr(start, at - start);
  }
  return at == text.size();
}

// Whether a literal whose double is out of range lies above the range
// rather than below it: whether its value is at least 1, which its decimal
// order tells without reading it.
bool isAboveRange(const LiteralParts& parts) {
  constexpr std::int64_t kSaturated = 1'000'000'000;
  std::int64_t exponent = 0;
  std::string_view digits = parts.exponent;
  const bool negative = !digits.empty() && digits[0] == '-';
  if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.remove_prefix(1);
  for (char c : digits) exponent = std::min(kSaturated, exponent * 10 + (c - '0'));
  if (negative) exponent = -exponent;
  const std::size_t firstWhole = parts.whole.find_first_not_of('0');
  std::int64_t order = 0;  // the value lies in [10^(order-1), 10^order)
  if (firstWhole != std::string_view::npos) {
    order = static_cast<std::int64_t>(parts.whole.size() - firstWhole);
  } else {
    const std::size_t firstFraction = parts.fraction.find_first_not_of('0');
    order = -static_cast<std::int64_t>(firstFraction);
  }
  return order + exponent > 0;
}

bool isZero(const LiteralParts& parts) {
  return parts.whole.find_first_not_of('0') == std::string_view::npos &&
         parts.fraction.find_first_not_of('0') == std::string_view::npos;
}

// The common short literal, read without from_chars: an optional "-",
// digits with an optional point, at most 15 digits in all and no exponent.
// The digits as one integer are below 2^53 and 10^k for k <= 15 is exact,
// so the one division, correctly rounded, gives the nearest double. False,
// with `value` unchanged, for any other text.
bool readShortDecimal(std::string_view text, double& value) {
  constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  constexpr int kMostDigits = 15;
  std::size_t at = text.starts_with('-') ? 1 : 0;
  std::uint64_t digits = 0;
  int count = 0;
  int fractionDigits = 0;
  bool point = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (isDigit(c)) {
      if (++count > kMostDigits) return false;
      digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
      fractionDigits += point ? 1 : 0;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (count == 0) return false;
  const double magnitude = static_cast<double>(digits) / kPowersOfTen[fractionDigits];
  // -0 reads as 0.
  value = text.starts_with('-') && digits != 0 ? -magnitude : magnitude;
  return true;
}

}  // namespace

RealReading readReal(std::string_view text, double& value) {
  if (readShortDecimal(text, value)) return RealReading::kRead;
  bool negative = false;
  std::string_view unsignedText = text;
  if (!unsignedText.empty() && (unsignedText[0] == '+' || unsignedText[0] == '-')) {
    negative = unsignedText[0] == '-';
    unsignedText.remove_prefix(1);
  }
  LiteralParts parts;
  if (!splitLiteral(unsignedText, parts)) return RealReading::kNotAReal;
  if (isZero(parts)) {
    value = 0.0;
    return RealReading::kRead;
  }
  // from_chars is correctly rounded; a result that would be infinite, or 0
  // for a nonzero literal, it reports as out of range.
  double magnitude = 0.0;
  const char* end = unsignedText.data() + unsignedText.size();
  const auto [stop, status] =
      std::from_chars(unsignedText.data(), end, magnitude, std::chars_format::general);
  const bool outOfRange = status == std::errc::result_out_of_range ||
                          (status == std::errc() && (std::isinf(magnitude) || magnitude == 0.0));
  if (outOfRange) {
    return isAboveRange(parts) ? RealReading::kOutOfRange : RealReading::kTooCloseToZero;
  }
  if (status != std::errc() || stop != end) return RealReading::kNotAReal;
  value = negative ? -magnitude : magnitude;
  return RealReading::kRead;
}

std::string realText(double value) {
  if (value == 0.0) return "0";
  // Shortest round-trip digits in scientific form, "d[.ddd]e(+|-)xx": the
  // digits and the decimal exponent of the first one.
  char buffer[64];
  const auto [end, status] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  if (status != std::errc()) return {};
  const std::string_view written(buffer, static_cast<std::size_t>(end - buffer));
  const std::size_t e = written.find('e');
  if (e == std::string_view::npos) return std::string(written);  // not finite
  std::string digits;
  std::string_view mantissa = written.substr(0, e);
  const bool negative = mantissa[0] == '-';
  if (negative) mantissa.remove_prefix(1);
  for (char c : mantissa) {
    if (c != '.') digits += c;
  }
  std::string_view exponentText = written.substr(e + 1);
  if (exponentText[0] == '+') exponentText.remove_prefix(1);
  int exponent = 0;
  std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);

  // The value is 0.digits * 10^n, as ECMAScript's rules count it.
  const int k = static_cast<int>(digits.size());
  const int n = exponent + 1;
  std::string out = negative ? "-" : "";
  if (k <= n && n <= 21) {
    out += digits;
    out.append(static_cast<std::size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    out.append(digits, 0, static_cast<std::size_t>(n));
    out += '.';
    out.append(digits, static_cast<std::size_t>(n));
  } else if (-6 < n && n <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-n), '0');
    out += digits;
  } else {
    out += digits[0];
    if (k > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += n - 1 < 0 ? "e-" : "e+";
    out += std::to_string(std::abs(n - 1));
  }
  return out;
}

bool isCanonicalReal(std::string_view text) {
  double value = 0.0;
  return readReal(text, value) == RealReading::kRead && realText(value) == text;
}

bool checkReal(std::string& value, std::string_view attribute, std::string& error) {
  double number = 0.0;
  const RealReading reading = readReal(value, number);
  if (reading == RealReading::kRead) {
    value = realText(number);
    return true;
  }
  const char* why = reading == RealReading::kOutOfRange       ? " is out of the REAL range"
                    : reading == RealReading::kTooCloseToZero ? " is too close to 0 for a REAL"
                                                              : " is not a REAL";
  error = quoted(value) + why + " (attribute " + std::string(attribute) + ")";
  return false;
}

bool isImportableReal(std::string_view text) {
  std::size_t at = 0;
  if (at < text.size() && text[at] == '-') ++at;
  const std::size_t whole = digitRun(text, at);
  if (whole == 0 || (whole > 1 && text[at] == '0')) return false;
  std::int64_t integerPart = 0;
  if (!readInteger(text.substr(0, at + whole), integerPart)) return false;
  at += whole;
  if (at < text.size() && text[at] == '.') {
    const std::size_t fraction = digitRun(text, at + 1);
    if (fraction == 0) return false;
    at += 1 + fraction;
  }
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    const std::size_t exponent = digitRun(text, at);
    if (exponent == 0) return false;
    at += exponent;
  }
  double value = 0.0;
  return at == text.size() && readReal(text, value) == RealReading::kRead;
}

}  // namespace minidb
