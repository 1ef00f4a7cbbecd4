// How the questions' operators read a column's cells: as text compared byte
// by byte, as INTEGER numbers or as REAL numbers. The engine stores every
// cell as text and leaves types to the caller, which says for each column it
// hands over how its cells are to be read. Also the one place where those
// operators ask whether a cell is missing and append a missing one.
#pragma once

#include <charconv>
#include <cstdint>
#include <string_view>

#include "storage/Attribute.h"

namespace minidb {

enum class CellKind { kText, kInteger, kReal };

// The INTEGER a stored cell holds (canonical decimal text); 0 for an empty
// or malformed cell, which no stored INTEGER is.
inline std::int64_t integerOf(std::string_view cell) {
  std::int64_t value = 0;
  std::from_chars(cell.data(), cell.data() + cell.size(), value);
  return value;
}

// The REAL a stored cell holds; 0 for an empty or malformed cell.
inline double realOf(std::string_view cell) {
  double value = 0;
  std::from_chars(cell.data(), cell.data() + cell.size(), value);
  return value;
}

// Whether cell `row` of `column` is missing (NULL).
inline bool isMissing(const Attribute& column, int row) { return column.isNull(row); }

// Appends `count` missing cells to `column`.
inline void appendMissing(Attribute& column, int count) {
  for (int k = 0; k < count; ++k) column.addNull();
}

}  // namespace minidb
