// ColumnCells holds the cells of one column in the encoding its content
// calls for:
// - dictionary: while the column holds few distinct values, each of them
//   once in a dictionary, in order of first appearance, and for every cell
//   the number (code) of its value, in 1, 2 or 4 bytes as the dictionary's
//   size needs;
// - integers: where every cell is an integer in canonical form
//   (types/Values.h), each as a signed 64-bit number;
// - reals: where every cell is a REAL in canonical text (types/Real.h), each
//   as a double;
// - text: every cell's bytes in one arena (storage/TextCells.h).
// A column starts as text, so that a short one costs few allocations. When
// it reaches kChoiceRows cells it becomes a dictionary if, read in order,
// they never bring more than kSmallDictionary distinct values that are also
// more than half the cells read, and otherwise integers or reals where every
// cell is one. A dictionary that outgrows its use by the same rule turns to
// integers, reals or text, as its cells allow; a cell that does not fit an
// integer column turns it to reals (where every cell fits) or text, one that
// does not fit a real column turns it to text. Every cell reads back exactly
// as it was added, whatever the encoding.
//
// A cell may be NULL: a bit in a validity bitmap, which is allocated with
// the first NULL and covers the rows up to the last NULL set, so that a
// column without NULL pays nothing for it. A NULL cell holds the empty text
// (a zero in a numeric column) beneath its bit and reads as the empty text.
//
// A numeric cell has no bytes of its own: reading one as text (operator[])
// fills a text copy of the column, kept beside it until the column changes
// other than by appending (appended cells are added to the copy when next
// read). Loops over numeric columns read the numbers instead.
//
// Columns gathered from one another share their dictionary (copy on write),
// so that appending a cell of a column of the same dictionary copies its
// code, and equal codes of such columns mean equal cells.
//
// Internal to storage; Attribute holds one and shares it between copies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "storage/TextCells.h"

namespace minidb {

enum class CellEncoding { kText, kDictionary, kInteger, kReal };

// Reads `text` into `value` when it is an integer in canonical form (as
// isCanonicalInteger in types/Values.h says), in one pass for the loops
// that ask it of every cell. False otherwise, `value` then unspecified.
inline bool readCanonicalInteger(std::string_view text, std::int64_t& value) noexcept {
  const bool negative = !text.empty() && text[0] == '-';
  const std::size_t first = negative ? 1 : 0;
  const std::size_t digits = text.size() - first;
  if (digits == 0 || digits > 19) return false;
  if (text[first] == '0') {
    value = 0;
    return digits == 1 && !negative;
  }
  std::uint64_t magnitude = 0;
  for (std::size_t at = first; at < text.size(); ++at) {
    const auto digit = static_cast<unsigned>(static_cast<unsigned char>(text[at]) - '0');
    if (digit > 9) return false;
    // Nineteen digits stay below 2^64.
    magnitude = magnitude * 10 + digit;
  }
  constexpr std::uint64_t kLargest = 0x7fffffffffffffffULL;
  if (magnitude > kLargest + (negative ? 1 : 0)) return false;
  value = static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
  return true;
}

// The distinct values of a dictionary-coded column and a hash table that
// finds a value's code.
struct Dictionary {
  TextCells values;
  // Open addressing with linear probing: code + 1, or 0 for a free slot; at
  // most half the slots are taken.
  std::vector<std::uint32_t> slots;
  std::size_t size() const noexcept { return values.size(); }
  // The code of `value`, or -1.
  long codeOf(std::string_view value) const noexcept;
};

class ColumnCells {
 public:
  // Up to this many distinct values a column stays a dictionary, whatever
  // its length.
  static constexpr std::size_t kSmallDictionary = 256;
  // The length at which a text column looks at its content.
  static constexpr std::size_t kChoiceRows = 1024;
  // The bytes a real cell is taken to have as text, where its own length
  // would cost a conversion to find.
  static constexpr std::size_t kRealTextGuess = 10;

  ColumnCells() = default;
  ColumnCells(const ColumnCells& other);
  ColumnCells& operator=(const ColumnCells& other);
  ColumnCells(ColumnCells&&) noexcept = default;
  ColumnCells& operator=(ColumnCells&&) noexcept = default;
  ~ColumnCells();

  CellEncoding encoding() const noexcept { return kind; }
  bool isNumeric() const noexcept {
    return kind == CellEncoding::kInteger || kind == CellEncoding::kReal;
  }
  std::size_t size() const noexcept { return kind == CellEncoding::kText ? text.size() : rows; }
  bool empty() const noexcept { return size() == 0; }
  // The bytes of all cells together, as text (for reals, a guess).
  std::size_t byteCount() const noexcept {
    if (kind == CellEncoding::kText) return text.byteCount();
    return kind == CellEncoding::kReal ? rows * kRealTextGuess : cellBytes;
  }

  // Cell `row`, which must be below size(); valid until the column changes.
  // A numeric column's cell views its text copy, filled when missing.
  std::string_view operator[](std::size_t row) const {
    if (kind == CellEncoding::kText) return text[row];
    if (kind == CellEncoding::kDictionary) return dictionary->values[codeAt(row)];
    return numericText(row);
  }
  // What reading cell `row` touches first, for asking the processor early.
  const void* startOf(std::size_t row) const noexcept {
    if (kind == CellEncoding::kText) return text.startOf(row);
    if (kind == CellEncoding::kDictionary) return codes.data() + row * width;
    return numbers.data() + row;
  }
  // What must be read to find cell `row`: its offsets or its code. Asked for
  // early, it makes startOf(row) cheap to compute.
  const void* locatorOf(std::size_t row) const noexcept {
    return kind == CellEncoding::kText ? text.offsetsOf(row) : startOf(row);
  }

  // Whether cell `row` is NULL; false beyond the cells.
  bool isNull(std::size_t row) const noexcept {
    const std::size_t word = row / 64;
    return word < nullBits.size() && ((nullBits[word] >> (row % 64)) & 1U) != 0;
  }
  // Whether any cell may be NULL (false: none is).
  bool mayHoldNull() const noexcept { return !nullBits.empty(); }

  // An integer column's cells, a real column's cells; row `row` must be
  // below size(). A NULL cell holds 0.
  std::int64_t integerAt(std::size_t row) const noexcept { return numbers[row]; }
  double realAt(std::size_t row) const noexcept;
  const std::int64_t* integers() const noexcept { return numbers.data(); }
  // Whether `cell` views bytes this column holds.
  bool holds(std::string_view cell) const noexcept;

  // A dictionary column's code of cell `row`, and its dictionary.
  std::uint32_t codeAt(std::size_t row) const noexcept {
    const std::uint8_t* at = codes.data() + row * width;
    if (width == 1) return at[0];
    if (width == 2) return static_cast<std::uint32_t>(at[0] | (at[1] << 8));
    return static_cast<std::uint32_t>(at[0] | (at[1] << 8) | (at[2] << 16)) |
           (static_cast<std::uint32_t>(at[3]) << 24);
  }
  const Dictionary& values() const noexcept { return *dictionary; }
  // The code of `value` in a dictionary column, or -1 where no cell holds it.
  long codeOf(std::string_view value) const noexcept {
    return dictionary ? dictionary->codeOf(value) : -1;
  }
  // Calls visit(row, code) for rows 0 .. count - 1 of a dictionary column,
  // count at most size(), in one loop for the column's code width.
  template <typename Visit>
  void forEachCode(std::size_t count, Visit visit) const {
    const std::uint8_t* at = codes.data();
    if (width == 1) {
      for (std::size_t row = 0; row < count; ++row) visit(row, std::uint32_t{at[row]});
    } else if (width == 2) {
      for (std::size_t row = 0; row < count; ++row) {
        visit(row, static_cast<std::uint32_t>(at[2 * row] | (at[2 * row + 1] << 8)));
      }
    } else {
      for (std::size_t row = 0; row < count; ++row) visit(row, codeAt(row));
    }
  }
  // Whether this column and `other` are dictionary columns of one dictionary.
  bool sharesDictionaryWith(const ColumnCells& other) const noexcept {
    return kind == CellEncoding::kDictionary && other.kind == CellEncoding::kDictionary &&
           dictionary == other.dictionary;
  }
  unsigned codeWidth() const noexcept { return width; }

  // Makes room for `added` more cells of `bytes` bytes in all, changing the
  // encoding now if those cells could call for it: afterwards appending them
  // allocates nothing. `fitting` tells whether they fit a numeric column's
  // encoding (which it keeps) or not (it turns to text). The room grows at
  // least twofold when it must grow.
  void makeRoom(std::size_t added, std::size_t bytes, bool fitting);
  // Room for `added` more cells to be NULL, in the bitmap and beneath it.
  void makeRoomForNulls(std::size_t added);
  // Whether `cell`, which is not NULL, fits a numeric column's encoding.
  bool fits(std::string_view cell) const { return fitsNumbers(cell); }
  // Whether cells 0 .. count - 1 of `source` all fit this column's
  // encoding, or it is not numeric.
  bool fitsAll(const ColumnCells& source, std::size_t count) const;
  // Room for `added` more cells of about `bytes` bytes, the encoding
  // unchanged; grows at least twofold when it must grow.
  void reserveMore(std::size_t added, std::size_t bytes);

  void push(std::string_view cell);
  void pushNull();
  void pushRepeated(std::string_view cell, std::size_t count);
  void pushEmpty(std::size_t count);
  // Appends cells `begin` .. `end` - 1 of `source`, which is not this
  // column; those beyond its cells are left out.
  void pushRange(const ColumnCells& source, std::size_t begin, std::size_t end);
  // Appends cell `row` of `source`, which is not this column.
  void pushFrom(const ColumnCells& source, std::size_t row) {
    if (source.isNull(row)) {
      pushNull();
    } else if (sharesDictionaryWith(source)) {
      pushCode(source.codeAt(row), source[row].size());
    } else if (kind == source.kind && isNumeric()) {
      pushNumber(source.numbers[row], source.textLength(row));
    } else if (source.isNumeric()) {
      pushNumericFrom(source, row);
    } else {
      push(source[row]);
    }
  }
  // Appends `count` copies of cell `row` of `source`, which is not this
  // column.
  void pushFromRepeated(const ColumnCells& source, std::size_t row, std::size_t count);
  // pushFrom for a source of this column's dictionary, without NULL.
  void pushCodeOf(const ColumnCells& source, std::size_t row) {
    if (sharesDictionaryWith(source)) {
      const std::uint32_t code = source.codeAt(row);
      pushCode(code, dictionary->values[code].size());
    } else {
      // Codes wider than the room made can turn the column to text.
      push(source[row]);
    }
  }
  // A new column, without cells or room made, takes the encoding of
  // `source` (and its dictionary), which the cells it is about to gather
  // from `source` call for.
  void followEncodingOf(const ColumnCells& source);

  // Replaces the cells at `rows`, increasing and below size(), with `cell`,
  // which this column does not hold.
  void setRows(const std::vector<int>& rows, std::string_view cell);
  // Makes the cells at `rows`, increasing and below size(), NULL.
  void setNullRows(const std::vector<int>& rows);
  // A copy with the cells at `rows` replaced so: setRows without copying
  // what it would rewrite anyway.
  ColumnCells withRowsSet(const std::vector<int>& rows, std::string_view cell) const;

  // Removes the cells at `rows`, in place: positions that are negative,
  // beyond the cells, or not above the one before are skipped. Allocates
  // nothing.
  void removeRows(const std::vector<int>& rows) noexcept;

  void clear() noexcept;

 private:
  // The code of `cell`, added to the dictionary when new; the column turns
  // to text instead when the dictionary would outgrow its use (-1).
  long codeFor(std::string_view cell);
  void pushCode(std::uint32_t code, std::size_t length) {
    if (width == 1 && code < 0x100) {
      codes.push_back(static_cast<std::uint8_t>(code));
      ++rows;
      cellBytes += length;
      return;
    }
    pushWideCode(code, length);
  }
  void pushWideCode(std::uint32_t code, std::size_t length);
  void pushNumber(std::int64_t number, std::size_t length) {
    numbers.push_back(number);
    ++rows;
    cellBytes += length;
  }
  // pushFrom for a numeric source of another encoding: the cell's text is
  // made without filling the source's text copy.
  void pushNumericFrom(const ColumnCells& source, std::size_t row);
  // `cell`, which fits this numeric column, as its number.
  std::int64_t numberOf(std::string_view cell) const;
  // Appends `cell` to a numeric column, which it fits, as a number.
  void pushNumeric(std::string_view cell);
  // Whether `cell` fits this numeric column's encoding.
  bool fitsNumbers(std::string_view cell) const;
  // The length of numeric cell `row` as text (for a real, a guess).
  std::size_t textLength(std::size_t row) const;
  // The text of numeric cell `row`, which is not NULL.
  std::string numberText(std::size_t row) const;
  // Appends the empty text a NULL cell holds, for pushNull.
  void pushPlaceholder();
  // The text of numeric cell `row`, read from the text copy.
  std::string_view numericText(std::size_t row) const;
  // The encoding, other than a dictionary, that every cell and `extra`
  // (unless null) fit.
  CellEncoding plainEncodingFor(const std::string_view* extra) const;
  // Rewrites the cells into `target`, which every cell fits; the NULL bits
  // stay.
  void convertTo(CellEncoding target);
  void markNull(std::size_t row);
  void clearNullBits(const std::vector<int>& rows) noexcept;
  // Compacts the NULL bits as removeRows removes `rows`.
  void removeNullBits(const std::vector<int>& rows) noexcept;
  void dropTextCopy() noexcept;
  void writeCode(std::size_t row, std::uint32_t code) noexcept;
  // Whether a dictionary of `distinct` values over `count` cells is still
  // worth keeping.
  static bool worthKeeping(std::size_t distinct, std::size_t count) {
    return distinct <= kSmallDictionary || 2 * distinct <= count;
  }
  static unsigned widthFor(std::size_t distinct) {
    return distinct <= 0x100 ? 1 : (distinct <= 0x10000 ? 2 : 4);
  }
  // Codes of `newWidth` bytes from now on.
  void widen(unsigned newWidth);
  // The dictionary, of this column alone, with room for `added` more values
  // of `bytes` bytes.
  Dictionary& ownDictionary(std::size_t added, std::size_t bytes);
  // A dictionary that outgrows its use: integers, reals or text, as its
  // cells and `extra` (unless null) allow.
  void turnToPlain(const std::string_view* extra);
  // setRows, with the NULL bits and the text copy left to it.
  void setCellRows(const std::vector<int>& targets, std::string_view cell);
  // Whether every cell at `targets` has the length of `cell`.
  bool sameLengths(const std::vector<int>& targets, std::string_view cell) const;
  // The text cells with those at `targets` replaced by `cell`.
  TextCells rewritten(const std::vector<int>& targets, std::string_view cell) const;

  // Once a text column has grown past kChoiceRows from `before` cells: the
  // dictionary its cells call for, if any. Should memory run short for it,
  // the column stays text.
  void chooseAfterGrowth(std::size_t before) noexcept;

  CellEncoding kind = CellEncoding::kText;
  // Set by makeRoom: the room is in this encoding, which then stays.
  bool roomMade = false;
  // Text: the cells.
  TextCells text;
  // Dictionary: the values, the codes, `width` bytes each, the number of
  // cells and their bytes together.
  // Null until the first value.
  std::shared_ptr<Dictionary> dictionary;
  std::vector<std::uint8_t> codes;
  unsigned width = 1;
  // Integers and reals: the numbers (a real's bits).
  std::vector<std::int64_t> numbers;
  // Dictionary and numbers: the number of cells and their bytes as text.
  std::size_t rows = 0;
  std::size_t cellBytes = 0;
  // Bit r % 64 of word r / 64 set: cell r is NULL. Empty until a NULL.
  std::vector<std::uint64_t> nullBits;
  // A numeric column's text copy, or null; never copied with the column.
  mutable std::unique_ptr<TextCells> textCopy;
};

}  // namespace minidb
