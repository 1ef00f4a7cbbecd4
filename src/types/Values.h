// The values of minidb's attribute types. An attribute's type is stored as
// its type text: "INTEGER" (a signed 64-bit integer, written in decimal),
// "REAL" (a double, types/Real.h) or "VARCHAR(n)" (a text of at most n
// bytes, n >= 1). This module reads those texts and checks a value against
// a type, bringing a number into its canonical form (for an INTEGER no "+",
// no leading zeros, "0" for zero), which is the form stored: two cells of a
// number type are then equal exactly when their texts are.
//
// NULL, the missing value, is no text: the storage marks it apart from the
// cells, and nothing here checks it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "types/ValueType.h"

namespace minidb {

// The type `text` names: exactly "INTEGER" or "REAL", or "VARCHAR(" decimal digits ")"
// with a size from 1 to 2147483647. Nothing for any other text.
std::optional<ValueType> readTypeText(std::string_view text);

// The type text of `type`: "INTEGER", "REAL" or "VARCHAR(n)".
std::string typeText(ValueType type);

// Reads `text` as an integer: an optional "+" or "-", then one or more
// decimal digits, within the signed 64-bit range. False for anything else.
bool readInteger(std::string_view text, std::int64_t& value);

// Whether `text` is an integer in canonical form: digits without a leading
// zero, or "0", with a "-" before a nonzero number; within 64 bits.
bool isCanonicalInteger(std::string_view text);

// Checks `value` for an attribute named `attribute` of type `type`. An
// INTEGER value must read as an integer and is replaced by its canonical
// form, a REAL value must read as a REAL and is replaced by its canonical
// text; a VARCHAR value must hold at most the type's size in bytes. No value
// holds a line break or a NUL byte. False, with `error` saying why in the
// user's words (for example `"four" is not an INTEGER (attribute years)`),
// when the value does not belong to the type; `value` is then unchanged.
bool checkValue(ValueType type, std::string& value, std::string_view attribute, std::string& error);

// Whether `value` is a value of `type` in the form checkValue leaves it, so
// that it needs neither a check nor a rewrite.
bool isStoredValue(ValueType type, std::string_view value);

// The value of a number cell as checkValue leaves it: an INTEGER's text
// reads as an integer, a REAL's as a double. Tells which of the two it is.
struct Number {
  bool integer = true;
  std::int64_t whole = 0;
  double real = 0;
};

// Reads the stored text of a number: an integer in canonical form, else a
// REAL literal. False when `text` is neither.
bool readNumber(std::string_view text, Number& number);

// The order of two numbers, exactly (types/NumberOrder.h); < 0, 0 or > 0.
int compareNumber(const Number& left, const Number& right);

// `text` between double quotes, each " in it doubled, as values are written
// in statements and error messages.
std::string quoted(std::string_view text);

}  // namespace minidb
