/*
 * Checks the rules for column types and for the values stored under them. Type texts are read and
 * written back, and checkValue either accepts a value, bringing integers into canonical form, or
 * refuses it with a message that names the attribute. The predicates isCanonicalInteger and
 * isStoredValue are held against what checkValue does, so the three cannot drift apart unnoticed.
 * readInteger is tested on its own at the limits of the 64-bit range.
 */
#include "types/Values.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace minidb {
namespace {

TEST(ValuesTest, TypeTexts) {
  struct Case {
    std::string text;
    std::optional<ValueType> type;
  };
  // A VARCHAR size runs from 1 to 2147483647, and INTEGER carries the size 0. Names are matched by
  // case, and nothing may follow the digits but the closing parenthesis.
  const std::vector<Case> cases = {
      {"INTEGER", ValueType{ColumnType::kInteger, 0}},
      {"VARCHAR(1)", ValueType{ColumnType::kVarchar, 1}},
      {"VARCHAR(2147483647)", ValueType{ColumnType::kVarchar, 2147483647}},
      {"VARCHAR(0)", std::nullopt},
      {"VARCHAR(2147483648)", std::nullopt},
      {"VARCHAR()", std::nullopt},
      {"VARCHAR(5abc)", std::nullopt},
      {"VARCHAR(-5)", std::nullopt},
      {"VARCHAR(5", std::nullopt},
      {"VARCHAR", std::nullopt},
      {"integer", std::nullopt},
      {"TEXT", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readTypeText(c.text), c.type) << c.text;
    // Writing the type back has to give the very same text, which can be asked only where the text
    // was accepted.
    if (c.type) {
      EXPECT_EQ(typeText(*c.type), c.text);
    }
  }
}

TEST(ValuesTest, IntegersAreStoredCanonical) {
  struct Case {
    std::string value;
    std::string stored;  // empty: refused
  };
  // Signs and leading zeros go, but a minus sign stays unless the number is 0. The range applies
  // to the number, not to its length: 00009223372036854775807 is accepted, while
  // 9223372036854775808 is one too large.
  const std::vector<Case> cases = {
      {"7", "7"},
      {"007", "7"},
      {"+7", "7"},
      {"-7", "-7"},
      {"-007", "-7"},
      {"0", "0"},
      {"-0", "0"},
      {"+000", "0"},
      {"9223372036854775807", "9223372036854775807"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"00009223372036854775807", "9223372036854775807"},
      {"9223372036854775808", ""},
      {"-9223372036854775809", ""},
      {"99999999999999999999", ""},
      {"", ""},
      {"+", ""},
      {"-", ""},
      {"1.5", ""},
      {" 1", ""},
      {"1e3", ""},
      {"--1", ""},
      {"four", ""},
  };
  for (const Case& c : cases) {
    // checkValue may change its argument, so each case passes a copy and keeps the original for
    // comparison.
    std::string value = c.value;
    std::string error;
    const bool accepted = checkValue({ColumnType::kInteger, 0}, value, "years", error);
    EXPECT_EQ(accepted, !c.stored.empty()) << c.value;
    if (accepted) {
      EXPECT_EQ(value, c.stored) << c.value;
      EXPECT_TRUE(isCanonicalInteger(value)) << c.value;
      // The given text is canonical exactly when it was stored unchanged, so "7" is and "+7" is
      // not.
      EXPECT_EQ(isCanonicalInteger(c.value), c.value == c.stored) << c.value;
    } else {
      EXPECT_EQ(value, c.value) << "a refused value stays as it was";
      EXPECT_FALSE(isCanonicalInteger(c.value)) << c.value;
    }
  }
}

TEST(ValuesTest, RefusalsSayWhatAndWhere) {
  struct Case {
    ValueType type;
    std::string value;
    std::string error;
  };
  // The value is quoted in the message with its inner quotes doubled: say "hi" has 8 bytes, one
  // more than VARCHAR(7) allows. For a line break or NUL byte the message leaves the value out.
  // The text with a NUL is built with an explicit length, since it would otherwise end at that
  // byte.
  const std::vector<Case> cases = {
      {{ColumnType::kInteger, 0}, "four", "\"four\" is not an INTEGER (attribute a)"},
      {{ColumnType::kInteger, 0},
       "99999999999999999999",
       "\"99999999999999999999\" is out of the INTEGER range (attribute a)"},
      {{ColumnType::kVarchar, 3},
       "abcd",
       "\"abcd\" is longer than 3 bytes (attribute a VARCHAR(3))"},
      {{ColumnType::kVarchar, 7},
       "say \"hi\"",
       "\"say \"\"hi\"\"\" is longer than 7 bytes (attribute a VARCHAR(7))"},
      {{ColumnType::kVarchar, 9}, "a\nb", "a value holds a line break or a NUL byte (attribute a)"},
      {{ColumnType::kVarchar, 9},
       std::string("a\0b", 3),
       "a value holds a line break or a NUL byte (attribute a)"},
  };
  for (const Case& c : cases) {
    std::string value = c.value;
    std::string error;
    EXPECT_FALSE(checkValue(c.type, value, "a", error)) << c.value;
    EXPECT_EQ(error, c.error);
  }
}

TEST(ValuesTest, VarcharSizeCountsBytes) {
  std::string error;
  std::string fits = "ab";
  // A text of exactly the declared size still fits.
  EXPECT_TRUE(checkValue({ColumnType::kVarchar, 2}, fits, "a", error));
  std::string empty;
  // The smallest size is 1, but an empty text is a valid value all the same.
  EXPECT_TRUE(checkValue({ColumnType::kVarchar, 1}, empty, "a", error));
  std::string twoBytes = "\xc3\xa9";  // one character, two bytes
  EXPECT_FALSE(checkValue({ColumnType::kVarchar, 1}, twoBytes, "a", error));
  std::string integerLike = "007";
  EXPECT_TRUE(checkValue({ColumnType::kVarchar, 3}, integerLike, "a", error));
  EXPECT_EQ(integerLike, "007") << "text is kept as it is";
}

// A stored value is one that checkValue accepts and leaves as it is.
TEST(ValuesTest, StoredValuesAreThoseCheckValueKeeps) {
  const ValueType integer{ColumnType::kInteger, 0};
  const ValueType varchar3{ColumnType::kVarchar, 3};
  struct Case {
    ValueType type;
    std::string value;
  };
  const std::vector<Case> cases = {
      {integer, "7"},     {integer, "-7"},    {integer, "0"},
      {integer, "-0"},    {integer, "+7"},    {integer, "007"},
      {integer, ""},      {integer, "four"},  {integer, "99999999999999999999"},
      {varchar3, ""},     {varchar3, "abc"},  {varchar3, "abcd"},
      {varchar3, "a\nb"}, {varchar3, "a\rb"}, {varchar3, std::string("a\0b", 3)},
      {varchar3, "007"},
  };
  for (const Case& c : cases) {
    std::string value = c.value;
    std::string error;
    // checkValue has to run first, because the comparison looks at what it left in value. "-0" is
    // accepted but becomes "0", so it does not count as stored, while "007" does under VARCHAR(3),
    // where text is not rewritten.
    const bool kept = checkValue(c.type, value, "a", error) && value == c.value;
    EXPECT_EQ(isStoredValue(c.type, c.value), kept) << typeText(c.type) << " " << c.value;
  }
}

TEST(ValuesTest, ReadInteger) {
  std::int64_t value = 0;
  // The smallest integer has no positive counterpart in 64 bits, so reading the digits first and
  // negating afterwards would overflow.
  EXPECT_TRUE(readInteger("-9223372036854775808", value));
  EXPECT_EQ(value, INT64_MIN);
  // A plus sign is read here although the canonical form has none.
  EXPECT_TRUE(readInteger("+42", value));
  EXPECT_EQ(value, 42);
  EXPECT_FALSE(readInteger("", value));
  EXPECT_FALSE(readInteger("9223372036854775808", value));
}

}  // namespace
}  // namespace minidb
