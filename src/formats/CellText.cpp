#include "formats/CellText.h"

#include <charconv>

#include "storage/ColumnCells.h"
#include "types/Real.h"

namespace minidb {

std::string_view CellText::operator()(int row) const {
  const ColumnCells& cells = source->columnCells();
  if (row < 0 || static_cast<std::size_t>(row) >= cells.size()) return {};
  const auto at = static_cast<std::size_t>(row);
  switch (cells.encoding()) {
    case CellEncoding::kInteger: {
      if (cells.isNull(at)) return {};
      char digits[24];
      const auto written = std::to_chars(digits, digits + sizeof digits, cells.integerAt(at));
      room.assign(digits, written.ptr);
      return room;
    }
    case CellEncoding::kReal:
      if (cells.isNull(at)) return {};
      room = realText(cells.realAt(at));
      return room;
    default:
      return source->cellView(row);
  }
}

}  // namespace minidb
