/*
 * Checks and normalizes decimal integers purely as text. The digits are never converted to a
 * number, so input of any length can be judged without overflow.
 */
#include "database/IntegerText.h"

namespace minidb {

namespace {

bool allDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Whether the digits `magnitude` (no leading zeros) fit, with the sign.
bool fits(std::string_view magnitude, bool negative) {
  std::string_view limit = negative ? "9223372036854775808" : "9223372036854775807";
  // Without leading zeros the longer number is the larger, and at equal length text order is
  // numeric order. So 9223372036854775808 fits with a minus sign only.
  if (magnitude.size() != limit.size()) return magnitude.size() < limit.size();
  return magnitude <= limit;
}

}  // namespace

bool isCanonicalInteger(std::string_view text) {
  bool negative = !text.empty() && text[0] == '-';
  std::string_view magnitude = negative ? text.substr(1) : text;
  if (!allDigits(magnitude)) return false;
  if (magnitude[0] == '0') return magnitude.size() == 1 && !negative;
  return fits(magnitude, negative);
}

bool canonicalInteger(std::string_view text, std::string& canonical) {
  bool negative = !text.empty() && text[0] == '-';
  std::string_view magnitude =
      !text.empty() && (text[0] == '-' || text[0] == '+') ? text.substr(1) : text;
  if (!allDigits(magnitude)) return false;
  std::size_t firstNonZero = magnitude.find_first_not_of('0');
  if (firstNonZero == std::string_view::npos) {
    canonical = "0";
    return true;
  }
  // Zeros go before the range test, which compares lengths: "-007" leaves "7" and gives "-7". When
  // the text is refused, the output is left untouched.
  magnitude.remove_prefix(firstNonZero);
  if (!fits(magnitude, negative)) return false;
  canonical.clear();
  if (negative) canonical.push_back('-');
  canonical.append(magnitude);
  return true;
}

}  // namespace minidb
