/*
 * Checks that compareNumbers orders 64-bit integers and doubles by their exact values, without
 * rounding one into the type of the other. The mixed cases sit where such a conversion would go
 * wrong: around 2^53, at both ends of the integer range, and next to zero. Each is compared in
 * both argument orders, and a short test covers pairs of the same type.
 */
#include "types/NumberOrder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <compare>
#include <cstdint>
#include <limits>
#include <vector>

namespace minidb {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
// Above this value doubles no longer hold every integer: 9007199254740993 converted to double
// becomes 9007199254740992 and would wrongly compare as equal.
constexpr double kTwoTo53 = 9007199254740992.0;
// One more than kMax. Converting kMax to double rounds up to this value, so that pair would also
// look equal.
constexpr double kTwoTo63 = 9223372036854775808.0;

const char* name(std::partial_ordering order) {
  if (order < 0) return "less";
  if (order > 0) return "greater";
  if (order == 0) return "equivalent";
  // An unordered result makes all three comparisons above false, so it ends here.
  return "unordered";
}

TEST(NumberOrderTest, IntegerAgainstRealIsExact) {
  struct Case {
    std::int64_t integer;
    double real;
    std::partial_ordering order;
  };
  const auto less = std::partial_ordering::less;
  const auto equal = std::partial_ordering::equivalent;
  const auto greater = std::partial_ordering::greater;
  const std::vector<Case> cases = {
      {9007199254740993, kTwoTo53, greater},
      {9007199254740992, kTwoTo53, equal},
      {9007199254740991, kTwoTo53, less},
      {-9007199254740993, -kTwoTo53, less},
      {kMax, kTwoTo63, less},
      {kMax, 9223372036854774784.0, greater},  // the double below 2^63
      {kMin, -kTwoTo63, equal},
      {kMin + 1, -kTwoTo63, greater},
      {kMin, -9223372036854777856.0, greater},  // the double below -2^63
      {kMin, 1e300, less},
      {kMax, -1e300, greater},
      {0, -0.0, equal},
      {0, 0.0, equal},
      {-1, -0.0, less},
      {0, 5e-324, less},
      {0, -5e-324, greater},
      {2, 2.5, less},
      {3, 2.5, greater},
      {-2, -2.5, greater},
      {-3, -2.5, less},
      {1, 0.9999999999999999, greater},
      {0, std::nan(""), std::partial_ordering::unordered},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(name(compareNumbers(c.integer, c.real)), name(c.order)) << c.integer << " " << c.real;
    // Comparing 0 with the expected order reverses it: less becomes greater, while equivalent and
    // unordered stay as they are.
    EXPECT_EQ(name(compareNumbers(c.real, c.integer)), name(0 <=> c.order))
        << c.real << " " << c.integer;
  }
}

TEST(NumberOrderTest, SameTypes) {
  EXPECT_TRUE(compareNumbers(kMin, kMax) < 0);
  EXPECT_TRUE(compareNumbers(kMax, kMax) == 0);
  EXPECT_TRUE(compareNumbers(-0.0, 0.0) == 0);
  EXPECT_TRUE(compareNumbers(0.1, 0.2) < 0);
  EXPECT_TRUE(compareNumbers(-1e300, -1e299) < 0);
}

}  // namespace
}  // namespace minidb
