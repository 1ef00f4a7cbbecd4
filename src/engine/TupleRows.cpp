/*
 * Builds new columns out of a relation's tuples, one column at a time. Columns start out empty,
 * with the source's names, types and key marks, and the append functions then fill them, as
 * pickRows shows. Each append function pairs column k with attribute k of the source and stops at
 * the end of the shorter list.
 */
#include "engine/TupleRows.h"

#include <utility>

#include "types/Interruption.h"

namespace minidb {

bool isWellFormed(const Relation& relation) {
  const int rows = relation.getTupleCount();
  for (const Attribute& column : relation.attributeList()) {
    if (column.getSize() != rows) return false;
  }
  return true;
}

Attribute fitToRows(const Attribute& column, int rows) {
  if (column.getSize() == rows) return column;
  Attribute fitted = emptyColumnLike(column);
  // A column of 5 cells fitted to 3 keeps its first 3; one of 2 gains an empty cell.
  fitted.addCells(column, rows);
  return fitted;
}

Attribute emptyColumnLike(const Attribute& column) {
  return Attribute(column.getName(), column.getType(), column.isKey());
}

std::vector<Attribute> emptyColumnsLike(const Relation& relation) {
  std::vector<Attribute> columns;
  columns.reserve(relation.attributeList().size());
  for (const Attribute& column : relation.attributeList()) {
    columns.push_back(emptyColumnLike(column));
  }
  return columns;
}

void reserveRows(std::vector<Attribute>& columns, std::size_t rows) {
  for (Attribute& column : columns) column.reserveCells(static_cast<int>(rows));
}

void appendAllRows(std::vector<Attribute>& columns, const Relation& source, int times) {
  const int rows = source.getTupleCount();
  const std::vector<Attribute>& from = source.attributeList();
  for (std::size_t k = 0; k < columns.size() && k < from.size(); ++k) {
    for (int time = 0; time < times; ++time) {
      checkInterrupt();
      columns[k].addCells(from[k], rows);
    }
  }
}

// Tuples a, b taken 3 times give a a a b b b, where appendAllRows turns c, d, e taken twice into c
// d e c d e: side by side, the two pair every tuple with every other.
void appendEachRowRepeated(std::vector<Attribute>& columns, const Relation& source, int times) {
  const int rows = source.getTupleCount();
  const std::vector<Attribute>& from = source.attributeList();
  for (std::size_t k = 0; k < columns.size() && k < from.size(); ++k) {
    for (int row = 0; row < rows; ++row) {
      checkInterrupt();
      columns[k].addRepeatedCell(from[k], row, times);
    }
  }
}

void appendRows(std::vector<Attribute>& columns, const Relation& source,
                const std::vector<int>& rows) {
  const std::vector<Attribute>& from = source.attributeList();
  for (std::size_t k = 0; k < columns.size() && k < from.size(); ++k) {
    columns[k].addCells(from[k], rows);
  }
}

Relation pickRows(std::string name, const Relation& source, const std::vector<int>& rows) {
  // Increasing rows as many as the tuples are all of them: the columns can be
  // shared as they are.
  if (rows.size() == static_cast<std::size_t>(source.getTupleCount()) && isWellFormed(source)) {
    // Only the count is compared, so this relies on `rows` increasing: {0, 0, 2} over three tuples
    // would also return the whole source. A source with short columns must be copied instead,
    // which pads them.
    return Relation(std::move(name), source.attributeList());
  }
  // Each column makes room for all the rows as it takes them.
  std::vector<Attribute> columns = emptyColumnsLike(source);
  appendRows(columns, source, rows);
  return Relation(std::move(name), std::move(columns));
}

}  // namespace minidb
