// The types an attribute's values may have. The grammar reads them, the
// database checks values against them, and the formats write them; none of
// them needs more than these names.
#pragma once

namespace minidb {

enum class ColumnType { kInteger, kReal, kVarchar };

// Whether values of `kind` are numbers, which compare as numbers with
// each other whatever their types.
constexpr bool isNumberType(ColumnType kind) { return kind != ColumnType::kVarchar; }

struct ValueType {
  ColumnType kind = ColumnType::kVarchar;
  int size = 0;  // VARCHAR: the most bytes a value may hold
  bool operator==(const ValueType&) const = default;
};

}  // namespace minidb
