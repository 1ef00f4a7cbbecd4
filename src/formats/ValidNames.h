// Names made valid: the header of an imported file may name its columns in
// any way ("Airport Name", "2020", "SELECT", "", the same name twice), and
// each is turned into a distinct valid attribute name, changed as little as
// the rules allow. Names that are valid and distinct stay as they are.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace minidb {

// The longest valid name, in bytes.
inline constexpr std::size_t kLongestValidName = 64;

// `name` made valid: each run of characters other than ASCII letters, digits
// and "_" (non-ASCII bytes too) becomes "_", a leading digit gets "_" before
// it, the empty name becomes "_", one longer than 64 bytes is cut to 64, and
// a keyword gets "_" after it ("SELECT" becomes "SELECT_"). A valid name
// comes back as it is.
std::string validNameFor(std::string_view name);

// The names of a header, each made valid by validNameFor and the repeats
// told apart: a name equal to an earlier one gets "_2", "_3" ... after it (the
// first suffix that names no other column), cut so that it fits in 64 bytes.
// For every name changed, a line is added to `notices`, such as
//   column 3 "Airport Name" renamed Airport_Name
// (columns counted from 1).
std::vector<std::string> validNamesFor(const std::vector<std::string>& names,
                                       std::vector<std::string>& notices);

}  // namespace minidb
