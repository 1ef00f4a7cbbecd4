// TextCells holds a column's cells as text: every cell's bytes one after the
// other in a single arena, and for each cell the offset where it ends. A cell
// costs its bytes and four more, with no allocation of its own, and a scan
// reads the arena in order.
//
// A column's text is limited to 4 GiB; appending beyond it fails as running
// out of memory does, with std::bad_alloc. Internal to storage: Attribute
// holds one and shares it between copies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace minidb {

class TextCells {
 public:
  std::size_t size() const noexcept { return ends.size(); }
  bool empty() const noexcept { return ends.empty(); }
  // The bytes of all cells together.
  std::size_t byteCount() const noexcept { return bytes.size(); }

  // Cell `row`, which must be below size().
  std::string_view operator[](std::size_t row) const noexcept {
    const std::uint32_t begin = row == 0 ? 0 : ends[row - 1];
    return {bytes.data() + begin, ends[row] - begin};
  }
  // Where cell `row`'s bytes start, for asking the processor for them early.
  const char* startOf(std::size_t row) const noexcept {
    return bytes.data() + (row == 0 ? 0 : ends[row - 1]);
  }
  // Where the offsets locating cell `row` lie.
  const void* offsetsOf(std::size_t row) const noexcept {
    return ends.data() + (row == 0 ? 0 : row - 1);
  }
  // Whether `text` lies inside this arena (a view of one of its cells).
  bool holds(std::string_view text) const noexcept;

  std::size_t cellCapacity() const noexcept { return ends.capacity(); }
  std::size_t byteCapacity() const noexcept { return bytes.capacity(); }
  // Room for `cells` cells of `cellBytes` bytes in all.
  void reserve(std::size_t cells, std::size_t cellBytes);

  void push(std::string_view cell) {
    // Within the room made, the cell is copied in place.
    if (ends.size() < ends.capacity() && cell.size() <= bytes.capacity() - bytes.size() &&
        cell.size() <= kLimit - bytes.size()) {
      bytes.insert(bytes.end(), cell.begin(), cell.end());
      ends.push_back(static_cast<std::uint32_t>(bytes.size()));
      return;
    }
    pushGrowing(cell);
  }
  void pushRepeated(std::string_view cell, std::size_t count);
  // Appends `count` empty cells.
  void pushEmpty(std::size_t count);
  // Appends cells `begin` .. `end` - 1 of `source`, which is not this
  // arena; those beyond its cells are left out.
  void pushRange(const TextCells& source, std::size_t begin, std::size_t end);
  void pushPrefix(const TextCells& source, std::size_t count) { pushRange(source, 0, count); }

  // Overwrites cell `row` with `cell` of the same length; allocates nothing.
  void overwrite(std::size_t row, std::string_view cell) noexcept;

  // Removes the cells at `rows`, in place: positions that are negative,
  // beyond the cells, or not above the one before are skipped. Allocates
  // nothing.
  void removeRows(const std::vector<int>& rows) noexcept;

  void clear() noexcept;

 private:
  static constexpr std::size_t kLimit = 0xffffffffU;
  // push, when the room must grow.
  void pushGrowing(std::string_view cell);
  // Checks that `added` more bytes keep every offset within 32 bits.
  void checkGrowth(std::size_t added) const;
  // Room for `added` more offsets, growing the room at least twofold.
  void growEnds(std::size_t added);

  std::vector<char> bytes;
  std::vector<std::uint32_t> ends;
};

}  // namespace minidb
