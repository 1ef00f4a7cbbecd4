// The order of two numbers, INTEGER (a signed 64-bit integer) or REAL (a
// double), whatever their types: exactly as numbers, never through a
// rounding conversion, so that the integer 2^53 + 1 is greater than the
// REAL 2^53 and INT64_MAX is less than the REAL 2^63. -0.0 equals 0.
//
// The result is unordered only when a NaN takes part, which no REAL value
// is; callers test it with < 0, == 0 and > 0.
#pragma once

#include <compare>
#include <cstdint>

namespace minidb {

std::partial_ordering compareNumbers(std::int64_t left, std::int64_t right);
std::partial_ordering compareNumbers(std::int64_t left, double right);
std::partial_ordering compareNumbers(double left, std::int64_t right);
std::partial_ordering compareNumbers(double left, double right);

}  // namespace minidb
