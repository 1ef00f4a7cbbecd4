/*
 * Packs text cells into one run of bytes with a parallel list of end offsets; a cell begins where
 * the one before ends, the first at 0. Cells "ab", "" and "c" give the bytes abc and the ends 2,
 * 2, 3. The last end equals the byte count, and each append and removal restores that before
 * returning.
 */
#include "storage/TextCells.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <new>

namespace minidb {

bool TextCells::holds(std::string_view text) const noexcept {
  if (bytes.empty() || text.empty()) return false;
  const std::less<const char*> before;
  return !before(text.data(), bytes.data()) && before(text.data(), bytes.data() + bytes.size());
}

void TextCells::checkGrowth(std::size_t added) const {
  // Subtracting from the limit avoids a sum that could wrap. With 4294967290 bytes held, 5 more
  // pass and 6 throw.
  if (added > std::numeric_limits<std::uint32_t>::max() - bytes.size()) throw std::bad_alloc();
}

void TextCells::reserve(std::size_t cells, std::size_t cellBytes) {
  if (cells > ends.capacity()) ends.reserve(cells);
  if (cellBytes > bytes.capacity()) bytes.reserve(cellBytes);
}

// Each append makes all its room before it changes anything, so that one
// failing for want of memory leaves the cells as they were.

void TextCells::growEnds(std::size_t added) {
  const std::size_t needed = ends.size() + added;
  // Doubling keeps single appends from copying all offsets each time: full at capacity 8, one more
  // reserves 16, while 20 more reserve 28.
  if (needed > ends.capacity()) ends.reserve(std::max(needed, 2 * ends.capacity()));
}

void TextCells::pushGrowing(std::string_view cell) {
  checkGrowth(cell.size());
  growEnds(1);
  bytes.insert(bytes.end(), cell.begin(), cell.end());
  ends.push_back(static_cast<std::uint32_t>(bytes.size()));
}

void TextCells::pushRepeated(std::string_view cell, std::size_t count) {
  if (count == 0) return;
  // Dividing keeps the product below from wrapping, and the size test keeps an empty cell from
  // dividing by zero.
  if (cell.size() != 0 && count > (std::numeric_limits<std::uint32_t>::max()) / cell.size()) {
    throw std::bad_alloc();
  }
  checkGrowth(cell.size() * count);
  growEnds(count);
  bytes.reserve(bytes.size() + cell.size() * count);
  for (std::size_t i = 0; i < count; ++i) {
    bytes.insert(bytes.end(), cell.begin(), cell.end());
    ends.push_back(static_cast<std::uint32_t>(bytes.size()));
  }
}

void TextCells::pushEmpty(std::size_t count) {
  growEnds(count);
  ends.insert(ends.end(), count, static_cast<std::uint32_t>(bytes.size()));
}

void TextCells::pushRange(const TextCells& source, std::size_t begin, std::size_t end) {
  end = std::min(end, source.size());
  if (begin >= end) return;
  const std::uint32_t sourceBegin = begin == 0 ? 0 : source.ends[begin - 1];
  const std::uint32_t sourceEnd = source.ends[end - 1];
  checkGrowth(sourceEnd - sourceBegin);
  growEnds(end - begin);
  // The shift may wrap, and the unsigned addition below wraps back: with 4 bytes held and a source
  // start of 10 it stands for -6, so a source end of 13 becomes 7.
  const auto shift = static_cast<std::uint32_t>(bytes.size()) - sourceBegin;
  bytes.insert(bytes.end(), source.bytes.begin() + sourceBegin, source.bytes.begin() + sourceEnd);
  for (std::size_t i = begin; i < end; ++i) ends.push_back(source.ends[i] + shift);
}

void TextCells::overwrite(std::size_t row, std::string_view cell) noexcept {
  const std::uint32_t begin = row == 0 ? 0 : ends[row - 1];
  if (!cell.empty()) std::memmove(bytes.data() + begin, cell.data(), cell.size());
}

void TextCells::removeRows(const std::vector<int>& rows) noexcept {
  const std::size_t size = ends.size();
  // The next position to remove; positions that are negative, beyond the
  // cells, or not above the one before are skipped.
  std::size_t next = 0;
  // Starting at -1 drops negative positions before the cast sees them. Of rows -3, 2, 2, 9 over 5
  // cells, only 2 is removed.
  long previous = -1;
  const auto advance = [&] {
    while (next < rows.size() &&
           (rows[next] <= previous || static_cast<std::size_t>(rows[next]) >= size)) {
      ++next;
    }
  };
  advance();
  if (next == rows.size()) return;
  // Each run of kept cells between two removed ones moves up in one go.
  std::size_t writeCell = static_cast<std::size_t>(rows[next]);
  std::uint32_t writeByte = writeCell == 0 ? 0 : ends[writeCell - 1];
  while (next < rows.size()) {
    previous = rows[next];
    ++next;
    advance();
    const std::size_t runBegin = static_cast<std::size_t>(previous) + 1;
    const std::size_t runEnd = next < rows.size() ? static_cast<std::size_t>(rows[next]) : size;
    if (runBegin >= runEnd) continue;
    // With ends 2, 3, 6, 7 and row 1 removed, bytes 3 to 6 move to 2 and the ends become 2, 5, 6.
    // writeCell stays below runBegin, so the offsets read here are still the old ones.
    const std::uint32_t fromByte = ends[runBegin - 1];
    const std::uint32_t toByte = ends[runEnd - 1];
    std::memmove(bytes.data() + writeByte, bytes.data() + fromByte, toByte - fromByte);
    for (std::size_t i = runBegin; i < runEnd; ++i)
      ends[writeCell++] = ends[i] - fromByte + writeByte;
    writeByte += toByte - fromByte;
  }
  // Both lists only shrink here, so nothing is allocated.
  ends.resize(writeCell);
  bytes.resize(writeByte);
}

void TextCells::clear() noexcept {
  ends.clear();
  bytes.clear();
}

}  // namespace minidb
