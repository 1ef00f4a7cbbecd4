#include "types/NumberOrder.h"

#include <cmath>

namespace minidb {

namespace {

// 2^63, the first double above every int64; -2^63 is INT64_MIN exactly.
constexpr double kTwoTo63 = 9223372036854775808.0;

}  // namespace

std::partial_ordering compareNumbers(std::int64_t left, std::int64_t right) {
  return left <=> right;
}

std::partial_ordering compareNumbers(std::int64_t left, double right) {
  if (std::isnan(right)) return std::partial_ordering::unordered;
  if (right >= kTwoTo63) return std::partial_ordering::less;
  if (right < -kTwoTo63) return std::partial_ordering::greater;
  // Within [-2^63, 2^63) the double's integer part converts exactly; the
  // integers compare first, and only on a tie does the fraction decide.
  const double whole = std::trunc(right);
  const auto wholeInteger = static_cast<std::int64_t>(whole);
  if (left != wholeInteger) return left <=> wholeInteger;
  return 0.0 <=> right - whole;
}

std::partial_ordering compareNumbers(double left, std::int64_t right) {
  return 0 <=> compareNumbers(right, left);
}

std::partial_ordering compareNumbers(double left, double right) { return left <=> right; }

}  // namespace minidb
