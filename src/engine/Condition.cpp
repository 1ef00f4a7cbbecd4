#include "engine/Condition.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "engine/TupleRows.h"

namespace minidb {

namespace {

constexpr const char* kSelectionName = "TEMP";

// The rows, in order, among the first `rows` of `column` whose cell equals
// `value`; the column's missing cells read as empty.
std::vector<int> rowsEqualTo(const Attribute& column, const std::string& value, int rows) {
  std::vector<int> matching;
  const std::vector<std::string>& cells = column.cells();
  const int present = std::min(rows, column.getSize());
  for (int row = 0; row < present; ++row) {
    if (cells[static_cast<std::size_t>(row)] == value) matching.push_back(row);
  }
  if (value.empty()) {
    for (int row = present; row < rows; ++row) matching.push_back(row);
  }
  return matching;
}

}  // namespace

Relation equality(std::string attributeName, std::string value, Relation relation) {
  const Attribute* condition = relation.getAttributeByName(attributeName);
  if (condition == nullptr) return Relation(kSelectionName, emptyColumnsLike(relation));
  return pickRows(kSelectionName, relation,
                  rowsEqualTo(*condition, value, relation.getTupleCount()));
}

}  // namespace minidb
