/*
 * Converts between type texts and ValueType, and checks and normalises cell values against a type.
 * Integer work goes through one parser, splitInteger, which yields sign, significant digits and
 * magnitude; readInteger turns these into a number, while isCanonicalInteger and checkValue
 * compare them with the original spelling. REAL values are handed to the functions of
 * types/Real.h. checkValue may rewrite its argument, whereas isStoredValue only tests for the form
 * that checkValue leaves. Number cells are parsed by readNumber and then ordered by compareNumber,
 * which picks the comparison by the two operands' types.
 */
#include "types/Values.h"

#include <cstddef>
#include <limits>

#include "types/NumberOrder.h"
#include "types/Real.h"

namespace minidb {

namespace {

constexpr std::string_view kIntegerType = "INTEGER";
constexpr std::string_view kRealType = "REAL";
constexpr std::string_view kVarcharOpen = "VARCHAR(";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The pieces of an integer text: its sign and its digits without leading
// zeros (empty for zero). False when `text` is not an integer or does not
// fit in 64 bits.
bool splitInteger(std::string_view text, bool& negative, std::string_view& digits,
                  std::uint64_t& magnitude) {
  negative = false;
  std::size_t at = 0;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    at = 1;
  }
  // An empty text or a lone sign stops here, so empty `digits` further down can only mean zero.
  if (at == text.size()) return false;
  for (std::size_t i = at; i < text.size(); ++i) {
    if (!isDigit(text[i])) return false;
  }
  while (at < text.size() && text[at] == '0') ++at;
  digits = text.substr(at);
  // 9223372036854775808 has 19 digits; anything longer is out of range.
  if (digits.size() > 19) return false;
  // With at most 19 digits the magnitude stays below 10^19, which is less than 2^64, so this loop
  // cannot wrap and the limit test sees the true number.
  magnitude = 0;
  for (char c : digits) magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
  // The negative side reaches one further: "-9223372036854775808" is accepted,
  // "9223372036854775808" is not.
  const std::uint64_t limit =
      static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
  return magnitude <= limit;
}

// Whether an integer text split into `negative` and `digits` is written
// canonically.
bool isCanonical(std::string_view text, bool negative, std::string_view digits) {
  if (digits.empty()) return text == "0";
  // Comparing lengths exposes dropped characters: "007" has 3 against 1 digit, while "-7" has 2
  // against 1 digit plus its sign.
  return text.size() == digits.size() + (negative ? 1 : 0) && text[0] != '+';
}

// Whether `text` is a sign and digits, whatever their number.
bool isIntegerShaped(std::string_view text) {
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
  if (text.empty()) return false;
  for (char c : text) {
    if (!isDigit(c)) return false;
  }
  return true;
}

// A loop rather than find_first_of, which looks each byte up in the set
// with a call of its own.
bool holdsLineBreakOrNul(std::string_view text) {
  for (char c : text) {
    if (c == '\n' || c == '\r' || c == '\0') return true;
  }
  return false;
}

}  // namespace

std::optional<ValueType> readTypeText(std::string_view text) {
  if (text == kIntegerType) return ValueType{ColumnType::kInteger, 0};
  if (text == kRealType) return ValueType{ColumnType::kReal, 0};
  // The 2 stands for at least one digit and the closing parenthesis, so "VARCHAR()" is refused
  // before the digits are cut out.
  if (text.size() < kVarcharOpen.size() + 2 ||
      text.substr(0, kVarcharOpen.size()) != kVarcharOpen || text.back() != ')') {
    return std::nullopt;
  }
  const std::string_view digits =
      text.substr(kVarcharOpen.size(), text.size() - kVarcharOpen.size() - 1);
  std::int64_t size = 0;
  for (char c : digits) {
    if (!isDigit(c)) return std::nullopt;
    size = size * 10 + (c - '0');
    // Testing after each digit keeps `size` small enough that the next multiplication fits in 64
    // bits, however many digits follow.
    if (size > std::numeric_limits<int>::max()) return std::nullopt;
  }
  if (size < 1) return std::nullopt;
  return ValueType{ColumnType::kVarchar, static_cast<int>(size)};
}

std::string typeText(ValueType type) {
  if (type.kind == ColumnType::kInteger) return std::string(kIntegerType);
  if (type.kind == ColumnType::kReal) return std::string(kRealType);
  return std::string(kVarcharOpen) + std::to_string(type.size) + ")";
}

bool readInteger(std::string_view text, std::int64_t& value) {
  bool negative = false;
  std::string_view digits;
  std::uint64_t magnitude = 0;
  if (!splitInteger(text, negative, digits, magnitude)) return false;
  // Two's complement: the negation of the magnitude, taken modulo 2^64,
  // is the value, -2^63 included.
  value = static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
  return true;
}

bool isCanonicalInteger(std::string_view text) {
  bool negative = false;
  std::string_view digits;
  std::uint64_t magnitude = 0;
  return splitInteger(text, negative, digits, magnitude) && isCanonical(text, negative, digits);
}

bool checkValue(ValueType type, std::string& value, std::string_view attribute,
                std::string& error) {
  if (type.kind == ColumnType::kVarchar) {
    if (holdsLineBreakOrNul(value)) {
      error = "a value holds a line break or a NUL byte (attribute " + std::string(attribute) + ")";
      return false;
    }
    // The limit counts bytes, not characters: a two-byte UTF-8 letter uses up two of them.
    if (value.size() <= static_cast<std::size_t>(type.size)) return true;
    error = quoted(value) + " is longer than " + std::to_string(type.size) + " bytes (attribute " +
            std::string(attribute) + " " + typeText(type) + ")";
    return false;
  }
  if (type.kind == ColumnType::kReal) return checkReal(value, attribute, error);
  bool negative = false;
  std::string_view digits;
  std::uint64_t magnitude = 0;
  if (!splitInteger(value, negative, digits, magnitude)) {
    // The shape only chooses the message: "99999999999999999999" is out of range, "1.5" is not an
    // INTEGER.
    error = quoted(value) +
            (isIntegerShaped(value) ? " is out of the INTEGER range" : " is not an INTEGER") +
            " (attribute " + std::string(attribute) + ")";
    return false;
  }
  // Most values arrive canonical already; only the others are rewritten.
  if (!isCanonical(value, negative, digits)) {
    if (digits.empty()) {
      value = "0";
    } else {
      // `digits` is a view into `value`, so the new text is built as a separate string before the
      // assignment overwrites those bytes; "-007" becomes "-7".
      value = (negative ? "-" : "") + std::string(digits);
    }
  }
  return true;
}

bool isStoredValue(ValueType type, std::string_view value) {
  if (type.kind == ColumnType::kInteger) return isCanonicalInteger(value);
  if (type.kind == ColumnType::kReal) return isCanonicalReal(value);
  return value.size() <= static_cast<std::size_t>(type.size) && !holdsLineBreakOrNul(value);
}

bool readNumber(std::string_view text, Number& number) {
  // Integers are tried first so that large ones keep every digit instead of being rounded to a
  // double. "2" is read as whole 2 even from a REAL cell, "2.5" falls through to readReal.
  if (readInteger(text, number.whole)) {
    number.integer = true;
    return true;
  }
  number.integer = false;
  return readReal(text, number.real) == RealReading::kRead;
}

int compareNumber(const Number& left, const Number& right) {
  std::partial_ordering order = std::partial_ordering::equivalent;
  if (left.integer) {
    order = right.integer ? compareNumbers(left.whole, right.whole)
                          : compareNumbers(left.whole, right.real);
  } else {
    order = right.integer ? compareNumbers(left.real, right.whole)
                          : compareNumbers(left.real, right.real);
  }
  // An unordered result, which only a NaN could give, would come out as 0; readReal yields no NaN.
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

std::string quoted(std::string_view text) {
  std::string result = "\"";
  for (char c : text) {
    // For example, a"b becomes "a""b", and an empty text becomes just the two enclosing quotes.
    if (c == '"') result += '"';
    result += c;
  }
  result += '"';
  return result;
}

}  // namespace minidb
