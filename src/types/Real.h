// REAL values: decimal numbers read as the IEEE 754 double nearest to them.
// A literal is an optional sign, digits with an optional fraction (at least
// one digit in all: "3", "2.5", ".5", "5."), and an optional exponent
// ("1e3", "2.5E-4"). A REAL is stored in its canonical text: the shortest
// digits that read back as the same double, in the notation of ECMAScript's
// Number to String (plain from 1e-6 up to below 1e21, otherwise "1.5e+21",
// "1e-7"), so that two REAL cells are equal exactly when their texts are.
// No REAL is infinite, NaN or negative zero ("-0.0" reads as 0).
#pragma once

#include <string>
#include <string_view>

namespace minidb {

enum class RealReading {
  kRead,
  kNotAReal,        // not of a literal's shape ("1.2.3", "e5", "inf", "nan")
  kOutOfRange,      // beyond the largest double ("1e999")
  kTooCloseToZero,  // nonzero, yet nearer to 0 than to any double ("1e-400")
};

// Reads `text` as a REAL literal into `value` (left unchanged unless kRead).
RealReading readReal(std::string_view text, double& value);

// The canonical text of `value`, which is finite.
std::string realText(double value);

// Whether `text` is a REAL in canonical text.
bool isCanonicalReal(std::string_view text);

// Checks `value` for a REAL attribute named `attribute` and replaces it by
// its canonical text. False, with `error` in the user's words (for example
// `"1e999" is out of the REAL range (attribute x)`), when it is no REAL;
// `value` is then unchanged.
bool checkReal(std::string& value, std::string_view attribute, std::string& error);

// Whether a cell that `.import` reads makes a REAL column: it has the shape
// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][-+]?[0-9]+)?, reads as a REAL, and its
// integer part (the digits before the point or exponent, with the sign) is
// within the signed 64-bit range, so that a long identifier such as a
// 20-digit number keeps its digits as text, with or without a fraction.
bool isImportableReal(std::string_view text);

}  // namespace minidb
