/*
 * Writes one numeric cell as text into buffers used again by each call; 24 bytes suffice for any
 * 64-bit integer, at most 20 characters.
 */
#include "formats/CellText.h"

#include <charconv>

#include "types/Real.h"

namespace minidb {

std::string_view CellText::numberText(std::size_t at) const {
  if (cells->isNull(at)) return {};
  if (cells->encoding() == CellEncoding::kReal) {
    room = realText(cells->realAt(at));
    return room;
  }
  const auto written = std::to_chars(digits, digits + sizeof digits, cells->integerAt(at));
  return {digits, static_cast<std::size_t>(written.ptr - digits)};
}

}  // namespace minidb
