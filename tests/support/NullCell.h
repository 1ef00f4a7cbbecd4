// How the tests write a NULL cell among the texts of a tuple, on minidb's
// side and SQLite's alike: a text that no generated value takes.
#pragma once

#include <string>

namespace minidb::testing {

inline const std::string kNullCell = "<NULL>";

}  // namespace minidb::testing
