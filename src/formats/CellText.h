// A column's cells as text, for the writers that read each cell once (the
// output modes, relation files, CSV and TSV, the SQL dump). A column held as
// numbers writes each number into room of its own here, instead of into
// the text copy the column would otherwise keep of every cell after the
// first view of one: printing or saving a relation leaves it as it was.
#pragma once

#include <string>
#include <string_view>

#include "storage/Attribute.h"
#include "storage/ColumnCells.h"

namespace minidb {

class CellText {
 public:
  // `attribute` must outlive this object and stay unchanged while it is used.
  explicit CellText(const Attribute& attribute)
      : cells(&attribute.columnCells()),
        rows(cells->size()),
        numbers(cells->encoding() == CellEncoding::kInteger ||
                cells->encoding() == CellEncoding::kReal),
        nullable(cells->mayHoldNull()) {}

  // The text of cell `row`, as Attribute::cellView gives it (empty for a
  // NULL or a row outside the cells); valid until the next call on this
  // object or until the attribute changes.
  std::string_view operator()(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= rows) return {};
    if (numbers) return numberText(static_cast<std::size_t>(row));
    return (*cells)[static_cast<std::size_t>(row)];
  }

  // Whether cell `row` is NULL, as Attribute::isNull says.
  bool isNull(int row) const {
    return nullable && row >= 0 && cells->isNull(static_cast<std::size_t>(row));
  }

 private:
  std::string_view numberText(std::size_t row) const;

  const ColumnCells* cells;
  std::size_t rows;
  bool numbers;
  bool nullable;
  // An integer's digits, or a REAL's text.
  mutable char digits[24];
  mutable std::string room;
};

}  // namespace minidb
