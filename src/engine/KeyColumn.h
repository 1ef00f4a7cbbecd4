// A column as the hashed indexes read it: the hash of each cell and the
// comparison of cells, in whatever encoding the column holds them. Equal
// texts hash alike in every encoding, so that columns of different
// encodings can be matched against each other: an integer cell hashes as
// its decimal text, written on the stack, which leaves a text column's
// hashing as cheap as it can be. Integer columns compare as numbers, and a
// dictionary column hashes each of its values once and compares codes
// against a column of its dictionary.
//
// A NULL cell has a hash of its own and equals only another NULL here; the
// callers that never match a NULL (the natural join, `equality`) leave such
// rows out. Rows beyond the column's cells read as the empty text, as
// everywhere in the algebra (engine/TupleRows.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "storage/Attribute.h"

namespace minidb {

// The hash of a cell whose text is `cell`, which is not NULL.
inline std::uint64_t textHash(std::string_view cell) { return std::hash<std::string_view>{}(cell); }

// A hash under which an integer in canonical form hashes as its number,
// whether a cell holds it as a number or as text: for an index whose own
// cells and probes are read through it alone (the key index), where an
// integer column then hashes without its text.
inline std::uint64_t numberHash(std::int64_t value) {
  auto bits = static_cast<std::uint64_t>(value);
  bits ^= bits >> 33;
  bits *= 0xff51afd7ed558ccdULL;
  bits ^= bits >> 33;
  bits *= 0xc4ceb9fe1a85ec53ULL;
  return bits ^ (bits >> 33);
}
inline std::uint64_t numberOrTextHash(std::string_view cell) {
  std::int64_t value = 0;
  return readCanonicalInteger(cell, value) ? numberHash(value) : textHash(cell);
}

// The hash of a NULL cell.
std::uint64_t nullHash();

// Room for the text of an integer cell.
struct CellDigits {
  char bytes[24];
};

class KeyColumn {
 public:
  // Reads `column`, which must outlive this and stay unchanged. With
  // `manyRows`, a dictionary column's values are hashed up front, once each,
  // for a loop over many rows; without, each hash is found when asked for.
  KeyColumn(const Attribute& column, bool manyRows);

  // The hash of cell `row` under numberOrTextHash.
  std::uint64_t numberOrTextHashAt(int row) const;
  // mixInto under numberOrTextHash.
  void mixNumberOrTextInto(std::vector<std::uint64_t>& hashes) const;

  bool isNull(int row) const { return cells->isNull(static_cast<std::size_t>(row)); }
  // The hash of cell `row`.
  std::uint64_t hashAt(int row) const {
    if (plainText) return textHash(plainTextAt(row));
    return typedHashAt(row);
  }
  // Mixes the hash of cell r into hashes[r], for every r, through
  // mixCellHash (engine/CellHash.h), in one loop for the column's encoding.
  void mixInto(std::vector<std::uint64_t>& hashes) const;
  // The text of cell `row` (empty for a NULL), in `digits` for an integer.
  std::string_view textAt(int row, CellDigits& digits) const {
    if (plainText) return plainTextAt(row);
    return typedTextAt(row, digits);
  }
  // Whether cell `row` and cell `otherRow` of `other` are equal: both NULL,
  // or neither and of equal text.
  bool sameCell(int row, const KeyColumn& other, int otherRow) const {
    if (plainText && other.plainText) return plainTextAt(row) == other.plainTextAt(otherRow);
    return typedSameCell(row, other, otherRow);
  }
  // Whether cell `row` is not NULL and its text is `text`.
  bool holdsText(int row, std::string_view text) const;

 private:
  bool present(int row) const { return row >= 0 && static_cast<std::size_t>(row) < cells->size(); }
  // A text column without NULL: its cells are read as they stand.
  std::string_view plainTextAt(int row) const {
    return present(row) ? (*cells)[static_cast<std::size_t>(row)] : std::string_view();
  }
  std::uint64_t typedHashAt(int row) const;
  std::string_view typedTextAt(int row, CellDigits& digits) const;
  bool typedSameCell(int row, const KeyColumn& other, int otherRow) const;

  const ColumnCells* cells;
  bool plainText;
  // For a dictionary column read over many rows: the hash of each code.
  std::vector<std::uint64_t> codeHashes;
};

// `columns`, read as key columns.
std::vector<KeyColumn> keyColumnsOf(const std::vector<const Attribute*>& columns, bool manyRows);

}  // namespace minidb
