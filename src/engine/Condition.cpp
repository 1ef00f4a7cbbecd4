#include "engine/Condition.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Algebra.h"
#include "engine/TupleRows.h"
#include "types/Interruption.h"
#include "types/Real.h"
#include "types/Values.h"

namespace minidb {

namespace {

constexpr const char* kSelectionName = "TEMP";
constexpr const char* kNoSuchAttribute =
    "Failure to return: the requested attribute does not exist.";

// Cells up to this length are compared inline, byte by byte: for the short
// cells that fill most columns a call to memcmp costs more than the
// comparison itself. On the selection benchmarks (10^4 to 10^6 rows) plain
// == took 1.5 to 2.5 times as long.
constexpr std::size_t kInlineCompareLength = 16;

// Whether `cell` and `value` are the same text, exactly.
bool sameText(std::string_view cell, std::string_view value) {
  const std::size_t length = value.size();
  if (cell.size() != length) return false;
  if (length > kInlineCompareLength) return cell == value;
  for (std::size_t i = 0; i < length; ++i) {
    if (cell[i] != value[i]) return false;
  }
  return true;
}

}  // namespace

AlgebraResult selectionOf(const Relation& relation, const std::string& attributeName,
                          const std::string& value) {
  const Attribute* condition = relation.findAttribute(attributeName);
  if (condition == nullptr) return Refusal::kNoSuchAttribute;
  const std::vector<int> rows = rowsEqualTo(*condition, value, relation.getTupleCount());
  const auto column = static_cast<std::size_t>(condition - relation.attributeList().data());
  return pickRowsEqualTo(relation.getTableName(), relation, rows, column, value);
}

Relation equality(std::string attributeName, std::string value, Relation relation) {
  AlgebraResult selected = selectionOf(relation, attributeName, value);
  if (selected.relation) return Relation(kSelectionName, selected.relation->attributeList());
  std::cout << kNoSuchAttribute;
  return Relation(kSelectionName, emptyColumnsLike(relation));
}

std::vector<int> rowsEqualTo(const Attribute& column, const std::string& value, int rows) {
  std::vector<int> matching;
  const ColumnCells& cells = column.columnCells();
  const int present = std::min(rows, column.getSize());
  if (cells.encoding() == CellEncoding::kDictionary) {
    // One lookup of the value, then a comparison of codes for each row.
    const long code = cells.codeOf(value);
    if (code >= 0) {
      cells.forEachCode(static_cast<std::size_t>(present), [&](std::size_t row, std::uint32_t at) {
        checkInterruptEvery(row);
        if (at == static_cast<std::uint32_t>(code)) matching.push_back(static_cast<int>(row));
      });
    }
  } else if (cells.isNumeric()) {
    // Numbers are compared as numbers, once `value` is one in the text the
    // column holds: only then can a cell's text equal it.
    const bool integers = cells.encoding() == CellEncoding::kInteger;
    std::int64_t wanted = 0;
    double wantedReal = 0;
    const bool comparable =
        integers ? isCanonicalInteger(value) && readInteger(value, wanted)
                 : isCanonicalReal(value) && readReal(value, wantedReal) == RealReading::kRead;
    for (int row = 0; comparable && row < present; ++row) {
      checkInterruptEvery(static_cast<std::size_t>(row));
      const auto at = static_cast<std::size_t>(row);
      if (integers ? cells.integerAt(at) == wanted : cells.realAt(at) == wantedReal) {
        matching.push_back(row);
      }
    }
  } else {
    for (int row = 0; row < present; ++row) {
      checkInterruptEvery(static_cast<std::size_t>(row));
      if (sameText(cells[static_cast<std::size_t>(row)], value)) matching.push_back(row);
    }
  }
  if (cells.mayHoldNull()) {
    // A NULL cell holds a placeholder (the empty text, or 0) that may have
    // matched.
    std::erase_if(matching,
                  [&cells](int row) { return cells.isNull(static_cast<std::size_t>(row)); });
  }
  if (value.empty()) {
    for (int row = present; row < rows; ++row) matching.push_back(row);
  }
  return matching;
}

Relation pickRowsEqualTo(std::string name, const Relation& relation, const std::vector<int>& rows,
                         std::size_t column, const std::string& value) {
  if (rows.size() == static_cast<std::size_t>(relation.getTupleCount())) {
    return pickRows(std::move(name), relation, rows);
  }
  std::vector<Attribute> columns = emptyColumnsLike(relation);
  const std::vector<Attribute>& from = relation.attributeList();
  for (std::size_t k = 0; k < from.size(); ++k) {
    checkInterrupt();
    if (k == column) {
      columns[k].addRepeatedCell(value, static_cast<int>(rows.size()));
    } else {
      columns[k].addCells(from[k], rows);
    }
  }
  return Relation(std::move(name), std::move(columns));
}

}  // namespace minidb
