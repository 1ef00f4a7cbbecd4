/*
 * Hashes and compares single cells by their text, whatever encoding the column has. The
 * constructor settles which shortcuts a column allows, and the mixing methods use them to run one
 * tight loop per encoding, falling back to the per-row methods for the rest. A row must get the
 * same hash from a loop as from its per-row method, since one may fill an index that the other
 * probes. There are two hash families, by text and by number or text; their values differ for
 * integers, so an index has to stay with one of them.
 */
#include "engine/KeyColumn.h"

#include <algorithm>
#include <charconv>
#include <functional>

#include "engine/CellHash.h"
#include "types/Interruption.h"

namespace minidb {

namespace {

// NULL's hash, which no text is likely to have.
constexpr std::uint64_t kNullHash = 0x6a09e667f3bcc909ULL;

// The hash of an integer cell holding `value`: that of its text.
std::uint64_t integerTextHash(std::int64_t value) {
  // The longest 64-bit integer, sign included, takes 20 characters, so the 24 bytes suffice.
  // to_chars writes no terminator, which is why the length comes from the returned pointer.
  CellDigits digits;
  const auto written = std::to_chars(digits.bytes, digits.bytes + sizeof digits.bytes, value);
  return textHash({digits.bytes, static_cast<std::size_t>(written.ptr - digits.bytes)});
}

// Whether an integer cell holding `value` has the text `text`: `text` must
// be that integer in canonical form.
bool integerHasText(std::int64_t value, std::string_view text) {
  // Reading the text as a number spares writing the value out; a text that is no canonical integer
  // matches no value.
  std::int64_t read = 0;
  return readCanonicalInteger(text, read) && read == value;
}

}  // namespace

std::uint64_t nullHash() { return kNullHash; }

// plainText is worked out from cells, so cells must stay declared before it in the class.
KeyColumn::KeyColumn(const Attribute& column, bool manyRows)
    : cells(&column.columnCells()),
      plainText(cells->encoding() == CellEncoding::kText && !cells->mayHoldNull()) {
  // Hashing ahead pays only when values repeat: 3 values over 1000 cells cost 3 hashes instead of
  // 1000. Otherwise codeHashes stays empty, which tells the other methods to hash on demand.
  if (manyRows && cells->encoding() == CellEncoding::kDictionary &&
      cells->values().size() < cells->size()) {
    const Dictionary& dictionary = cells->values();
    codeHashes.reserve(dictionary.size());
    for (std::size_t code = 0; code < dictionary.size(); ++code) {
      codeHashes.push_back(textHash(dictionary.values[code]));
    }
  }
}

std::uint64_t KeyColumn::typedHashAt(int row) const {
  // The range check comes first because the calls below index the cells directly.
  if (!present(row)) return textHash({});
  const auto at = static_cast<std::size_t>(row);
  if (cells->isNull(at)) return kNullHash;
  switch (cells->encoding()) {
    case CellEncoding::kInteger:
      return integerTextHash(cells->integerAt(at));
    case CellEncoding::kDictionary:
      if (!codeHashes.empty()) return codeHashes[cells->codeAt(at)];
      return textHash(cells->values().values[cells->codeAt(at)]);
    default:
      return textHash((*cells)[at]);
  }
}

// Each call folds one column into the running hashes, so a key of several columns is hashed by
// calling this once per column, in the same order on both sides of a match.
void KeyColumn::mixInto(std::vector<std::uint64_t>& hashes) const {
  const std::size_t present = std::min(hashes.size(), cells->size());
  if (plainText) {
    for (std::size_t row = 0; row < present; ++row) {
      checkInterruptEvery(row);
      hashes[row] = mixCellHash(hashes[row], textHash((*cells)[row]));
    }
  } else if (cells->encoding() == CellEncoding::kInteger && !cells->mayHoldNull()) {
    for (std::size_t row = 0; row < present; ++row) {
      checkInterruptEvery(row);
      hashes[row] = mixCellHash(hashes[row], integerTextHash(cells->integerAt(row)));
    }
  } else if (!codeHashes.empty() && !cells->mayHoldNull()) {
    cells->forEachCode(present, [&](std::size_t row, std::uint32_t code) {
      checkInterruptEvery(row);
      hashes[row] = mixCellHash(hashes[row], codeHashes[code]);
    });
  } else {
    for (std::size_t row = 0; row < present; ++row) {
      checkInterruptEvery(row);
      hashes[row] = mixCellHash(hashes[row], typedHashAt(static_cast<int>(row)));
    }
  }
  // A column shorter than the hashes still mixes in the empty text for its absent rows; skipping
  // them would give a hash different from that of a column holding empty cells there.
  const std::uint64_t empty = textHash({});
  for (std::size_t row = present; row < hashes.size(); ++row) {
    hashes[row] = mixCellHash(hashes[row], empty);
  }
}

// An integer cell 42 and a text cell "42" both give numberHash(42), while a text such as "abc"
// falls back to textHash.
std::uint64_t KeyColumn::numberOrTextHashAt(int row) const {
  if (present(row) && cells->encoding() == CellEncoding::kInteger && !isNull(row)) {
    return numberHash(cells->integerAt(static_cast<std::size_t>(row)));
  }
  if (isNull(row)) return kNullHash;
  CellDigits digits;
  return numberOrTextHash(textAt(row, digits));
}

// Dictionary columns take the last loop here: codeHashes holds plain text hashes, which would
// disagree with numberHash for values that are integers.
void KeyColumn::mixNumberOrTextInto(std::vector<std::uint64_t>& hashes) const {
  const std::size_t present = std::min(hashes.size(), cells->size());
  if (cells->encoding() == CellEncoding::kInteger && !cells->mayHoldNull()) {
    for (std::size_t row = 0; row < present; ++row) {
      checkInterruptEvery(row);
      hashes[row] = mixCellHash(hashes[row], numberHash(cells->integerAt(row)));
    }
  } else if (plainText) {
    for (std::size_t row = 0; row < present; ++row) {
      checkInterruptEvery(row);
      hashes[row] = mixCellHash(hashes[row], numberOrTextHash((*cells)[row]));
    }
  } else {
    for (std::size_t row = 0; row < present; ++row) {
      checkInterruptEvery(row);
      hashes[row] = mixCellHash(hashes[row], numberOrTextHashAt(static_cast<int>(row)));
    }
  }
  const std::uint64_t empty = textHash({});
  for (std::size_t row = present; row < hashes.size(); ++row) {
    hashes[row] = mixCellHash(hashes[row], empty);
  }
}

// For an integer the view points into `digits`, so it holds only while that buffer lives and is
// not written again.
std::string_view KeyColumn::typedTextAt(int row, CellDigits& digits) const {
  if (!present(row)) return {};
  const auto at = static_cast<std::size_t>(row);
  if (cells->encoding() != CellEncoding::kInteger) return (*cells)[at];
  if (cells->isNull(at)) return {};
  const auto written =
      std::to_chars(digits.bytes, digits.bytes + sizeof digits.bytes, cells->integerAt(at));
  return {digits.bytes, static_cast<std::size_t>(written.ptr - digits.bytes)};
}

bool KeyColumn::typedSameCell(int row, const KeyColumn& other, int otherRow) const {
  // NULL is settled before any text is read, because it reads as the empty text and would
  // otherwise equal an empty cell.
  const bool null = isNull(row);
  if (null != other.isNull(otherRow)) return false;
  if (null) return true;
  if (present(row) && other.present(otherRow)) {
    const auto at = static_cast<std::size_t>(row);
    const auto otherAt = static_cast<std::size_t>(otherRow);
    const CellEncoding encoding = cells->encoding();
    if (encoding == CellEncoding::kInteger && other.cells->encoding() == encoding) {
      return cells->integerAt(at) == other.cells->integerAt(otherAt);
    }
    // Codes can be compared only within one dictionary; with separate ones the same code may stand
    // for different texts.
    if (cells->sharesDictionaryWith(*other.cells)) {
      return cells->codeAt(at) == other.cells->codeAt(otherAt);
    }
    // Two integer columns were dealt with above, so the other side's text is not written into
    // `digits` here.
    if (encoding == CellEncoding::kInteger) {
      CellDigits digits;
      return integerHasText(cells->integerAt(at), other.textAt(otherRow, digits));
    }
    if (other.cells->encoding() == CellEncoding::kInteger) {
      CellDigits digits;
      return integerHasText(other.cells->integerAt(otherAt), textAt(row, digits));
    }
  }
  CellDigits digits;
  CellDigits otherDigits;
  return textAt(row, digits) == other.textAt(otherRow, otherDigits);
}

bool KeyColumn::holdsText(int row, std::string_view text) const {
  // Without this check a NULL would pass for the empty text.
  if (isNull(row)) return false;
  if (present(row) && cells->encoding() == CellEncoding::kInteger) {
    return integerHasText(cells->integerAt(static_cast<std::size_t>(row)), text);
  }
  CellDigits digits;
  return textAt(row, digits) == text;
}

// The result keeps the order of `columns`, so key k of one side lines up with key k of the other.
std::vector<KeyColumn> keyColumnsOf(const std::vector<const Attribute*>& columns, bool manyRows) {
  std::vector<KeyColumn> keys;
  keys.reserve(columns.size());
  for (const Attribute* column : columns) keys.emplace_back(*column, manyRows);
  return keys;
}

}  // namespace minidb
