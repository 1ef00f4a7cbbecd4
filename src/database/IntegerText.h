// The text of INTEGER values, as the file formats read and write them: a
// signed 64-bit integer in decimal.
#pragma once

#include <string>
#include <string_view>

namespace minidb {

// Whether `text` is an integer in canonical form: "0", or decimal digits
// without leading zeros after an optional "-" (no "+", no "-0"), within
// -2^63 .. 2^63 - 1.
bool isCanonicalInteger(std::string_view text);

// The canonical form of `text`, an optional sign and decimal digits whose
// value fits in 64 signed bits ("007" and "+7" give "7", "-0" gives "0").
// False when `text` is no such integer.
bool canonicalInteger(std::string_view text, std::string& canonical);

}  // namespace minidb
