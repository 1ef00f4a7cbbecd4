/*
 * Checks how REAL values are read, written in one canonical text, and recognised in imported
 * cells. checkReal turns a literal into its canonical text or refuses it with a message, and
 * isCanonicalReal has to agree with the result. realText and readReal are run as a round trip over
 * many doubles, compared bit by bit. The import test is separate and stricter: isImportableReal
 * turns down some spellings that checkReal accepts, such as "007" and ".5".
 */
#include "types/Real.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace minidb {
namespace {

TEST(RealTest, LiteralsAreStoredCanonicalOrRefused) {
  struct Case {
    std::string literal;
    std::string stored;  // empty: refused with `error`
    std::string error;
  };
  const std::string notAReal = " is not a REAL (attribute x)";
  const std::string outOfRange = " is out of the REAL range (attribute x)";
  const std::string tooClose = " is too close to 0 for a REAL (attribute x)";
  // The stored text has the fewest digits that read back as the same double, with an exponent from
  // 1e21 upwards and below 0.000001. The limits apply after rounding: 1.7976931348623158e308 still
  // rounds to the largest double, while ...159e308 does not. Likewise 3e-324 rounds up to the
  // smallest subnormal, but 2e-324 would round to zero and is refused. A literal whose digits are
  // all zero is a true zero, whatever its exponent.
  const std::vector<Case> cases = {
      {"3", "3", ""},
      {"2.5", "2.5", ""},
      {"1.50", "1.5", ""},
      {"+2.50", "2.5", ""},
      {"00012.3400", "12.34", ""},
      {".5", "0.5", ""},
      {"-.5", "-0.5", ""},
      {"5.", "5", ""},
      {"1e3", "1000", ""},
      {"2.5E-4", "0.00025", ""},
      {"123.456e-2", "1.23456", ""},
      {"0.1", "0.1", ""},
      {"1e-6", "0.000001", ""},
      {"1e-7", "1e-7", ""},
      {"0.0000001", "1e-7", ""},
      {"-1.5e-7", "-1.5e-7", ""},
      {"123e18", "123000000000000000000", ""},
      {"1e20", "100000000000000000000", ""},
      {"1e21", "1e+21", ""},
      {"1.5e300", "1.5e+300", ""},
      {"123456789012345678901", "123456789012345680000", ""},
      {"9007199254740993", "9007199254740992", ""},
      {"-0.0", "0", ""},
      {"-0", "0", ""},
      {"0.000e5000", "0", ""},
      {"0e99999999999999999999", "0", ""},
      // The largest double, the smallest normal one, the largest and the
      // smallest subnormal ones, and the literals just beyond them.
      {"1.7976931348623157e308", "1.7976931348623157e+308", ""},
      {"-1.7976931348623157e308", "-1.7976931348623157e+308", ""},
      {"1.7976931348623158e308", "1.7976931348623157e+308", ""},
      {"1.7976931348623159e308", "", "\"1.7976931348623159e308\"" + outOfRange},
      {"2.2250738585072014e-308", "2.2250738585072014e-308", ""},
      {"2.2250738585072009e-308", "2.225073858507201e-308", ""},
      {"4.9406564584124654e-324", "5e-324", ""},
      {"3e-324", "5e-324", ""},
      {"2e-324", "", "\"2e-324\"" + tooClose},
      {"-2e-324", "", "\"-2e-324\"" + tooClose},
      {"1e999", "", "\"1e999\"" + outOfRange},
      {"-1e999", "", "\"-1e999\"" + outOfRange},
      {"1e99999999999999999999", "", "\"1e99999999999999999999\"" + outOfRange},
      {"0.0001e-321", "", "\"0.0001e-321\"" + tooClose},
      {"1e-400", "", "\"1e-400\"" + tooClose},
      {"1e-99999999999999999999", "", "\"1e-99999999999999999999\"" + tooClose},
      {"nan", "", "\"nan\"" + notAReal},
      {"inf", "", "\"inf\"" + notAReal},
      {"-inf", "", "\"-inf\"" + notAReal},
      {"1.2.3", "", "\"1.2.3\"" + notAReal},
      {".", "", "\".\"" + notAReal},
      {"e5", "", "\"e5\"" + notAReal},
      {".e5", "", "\".e5\"" + notAReal},
      {"1e", "", "\"1e\"" + notAReal},
      {"1e+", "", "\"1e+\"" + notAReal},
      {"", "", "\"\"" + notAReal},
      {"-", "", "\"-\"" + notAReal},
      {"+-1", "", "\"+-1\"" + notAReal},
      {" 1", "", "\" 1\"" + notAReal},
      {"1 ", "", "\"1 \"" + notAReal},
      {"0x10", "", "\"0x10\"" + notAReal},
      {"1,5", "", "\"1,5\"" + notAReal},
  };
  for (const Case& c : cases) {
    // checkReal rewrites its argument in place, so it gets a copy and the literal stays available
    // for the comparisons below.
    std::string value = c.literal;
    std::string error;
    const bool accepted = checkReal(value, "x", error);
    EXPECT_EQ(accepted, !c.stored.empty()) << c.literal;
    if (accepted) {
      EXPECT_EQ(value, c.stored) << c.literal;
      EXPECT_TRUE(isCanonicalReal(value)) << c.literal;
      // A literal is canonical exactly when storing it changes nothing: "2.5" is, "1.50" is not
      // because it becomes "1.5".
      EXPECT_EQ(isCanonicalReal(c.literal), c.literal == c.stored) << c.literal;
    } else {
      EXPECT_EQ(error, c.error);
      EXPECT_EQ(value, c.literal) << "a refused value stays as it was";
    }
  }
}

// Doubles spread over the whole range, normal and subnormal: the canonical
// text reads back as the same double and is canonical itself.
TEST(RealTest, CanonicalTextReadsBackAsTheSameDouble) {
  // The fixed start value gives the same doubles on every run, so a failure can be repeated.
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  for (int i = 0; i < 20000; ++i) {
    // Unsigned arithmetic wraps around on overflow, which this step relies on.
    state = state * 6364136223846793005u + 1442695040888963407u;
    // Taking the 64 bits as a double spreads the exponents too; random numbers from a plain
    // interval would rarely be very small.
    const double number = std::bit_cast<double>(state);
    // Infinities and NaN are not REAL values. Zero is left out because negative zero reads back as
    // positive zero and would fail the comparison of bits.
    if (!std::isfinite(number) || number == 0.0) continue;
    const std::string text = realText(number);
    double back = 0.0;
    // ASSERT stops the test here, since back holds no result to compare after a failed read.
    ASSERT_EQ(readReal(text, back), RealReading::kRead) << text;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(number)) << text;
    EXPECT_TRUE(isCanonicalReal(text)) << text;
  }
}

TEST(RealTest, ReadValues) {
  // A start value that no reading below should give, so that a missing write shows.
  double value = 7.0;
  EXPECT_EQ(readReal("-0.0", value), RealReading::kRead);
  // The bits are compared because -0.0 == 0.0 is true and would hide the sign.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(value), 0u) << "no REAL is negative zero";
  EXPECT_EQ(readReal("9007199254740993", value), RealReading::kRead);
  EXPECT_EQ(value, 9007199254740992.0);
  // Set again so that the check after the refused reading proves value was left alone.
  value = 7.0;
  EXPECT_EQ(readReal("1e999", value), RealReading::kOutOfRange);
  EXPECT_EQ(value, 7.0);
  // Every digit counts, however many there are.
  EXPECT_EQ(readReal("1" + std::string(100000, '0') + "e-100000", value), RealReading::kRead);
  // A one with 100000 zeros, scaled down by e-100000, is exactly 1, although the digits without
  // the exponent would be far out of range.
  EXPECT_EQ(value, 1.0);
  EXPECT_EQ(readReal("0." + std::string(100000, '0') + "1e100000", value), RealReading::kRead);
  // The one stands at decimal place 100001, and e100000 moves it to the first place, which gives
  // 0.1.
  EXPECT_EQ(value, 0.1);
  // The same digits without the exponent are 1e-100001, which would round to zero.
  EXPECT_EQ(readReal("0." + std::string(100000, '0') + "1", value), RealReading::kTooCloseToZero);
}

TEST(RealTest, ImportInfersRealOnlyFromPlainNumbersThatKeepTheirDigits) {
  struct Case {
    std::string cell;
    bool real;
  };
  // A cell needs digits on both sides of a point and no plus sign or extra leading zero, so codes
  // such as "007" keep their spelling. The digits before the point have to fit a 64-bit integer,
  // whatever follows: 9223372036854775807.5 passes and 9223372036854775808 does not. Digits after
  // the point are not limited in this way, but the value itself has to be in the REAL range.
  const std::vector<Case> cases = {
      {"0", true},
      {"42", true},
      {"-7", true},
      {"-0", true},
      {"2.5", true},
      {"-0.5", true},
      {"1e3", true},
      {"1E-3", true},
      {"1.5e+10", true},
      {"0.12345678901234567890123", true},
      {"9223372036854775807", true},
      {"-9223372036854775808", true},
      {"9223372036854775807.5", true},
      {"-9223372036854775808.5e2", true},
      {"9223372036854775808", false},
      {"12345678901234567890", false},
      {"12345678901234567890.5", false},
      {"-9223372036854775809.0", false},
      {"12345678901234567890e0", false},
      {"007", false},
      {"00.5", false},
      {"-01", false},
      {"+1", false},
      {".5", false},
      {"5.", false},
      {"1.e3", false},
      {"1e", false},
      {"1e999", false},
      {"1e-400", false},
      {"nan", false},
      {"inf", false},
      {"", false},
      {"-", false},
      {"1,5", false},
      {" 1", false},
      {"1 ", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isImportableReal(c.cell), c.real) << c.cell;
}

}  // namespace
}  // namespace minidb
