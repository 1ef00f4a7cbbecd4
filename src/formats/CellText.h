// A column's cells as text, for the writers that read each cell once (the
// output modes, relation files, CSV and TSV, the SQL dump). A column held as
// numbers writes each number into room of its own here, instead of into
// the text copy the column would otherwise keep of every cell after the
// first view of one: printing or saving a relation leaves it as it was.
#pragma once

#include <string>
#include <string_view>

#include "storage/Attribute.h"

namespace minidb {

class CellText {
 public:
  // `attribute` must outlive this object and stay unchanged while it is used.
  explicit CellText(const Attribute& attribute) : source(&attribute) {}

  // The text of cell `row`, as Attribute::cellView gives it (empty for a
  // NULL or a row outside the cells); valid until the next call on this
  // object or until the attribute changes.
  std::string_view operator()(int row) const;

 private:
  const Attribute* source;
  mutable std::string room;
};

}  // namespace minidb
