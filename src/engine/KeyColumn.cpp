#include "engine/KeyColumn.h"

#include <charconv>
#include <functional>

#include "types/Values.h"

namespace minidb {

namespace {

// NULL's hash, which no text is likely to have.
constexpr std::uint64_t kNullHash = 0x6a09e667f3bcc909ULL;

std::uint64_t integerHash(std::int64_t value) {
  // The finaliser of splitmix64: every bit of the number into every bit.
  auto bits = static_cast<std::uint64_t>(value);
  bits ^= bits >> 33;
  bits *= 0xff51afd7ed558ccdULL;
  bits ^= bits >> 33;
  bits *= 0xc4ceb9fe1a85ec53ULL;
  return bits ^ (bits >> 33);
}

bool mayBeInteger(std::string_view cell) {
  return !cell.empty() && (cell[0] == '-' || (cell[0] >= '0' && cell[0] <= '9'));
}

// Whether cell `row` of an integer column, which is not NULL, has the text
// `text`: `text` must be that integer in canonical form.
bool integerHasText(std::int64_t value, std::string_view text) {
  std::int64_t read = 0;
  return mayBeInteger(text) && isCanonicalInteger(text) && readInteger(text, read) && read == value;
}

}  // namespace

std::uint64_t nullHash() { return kNullHash; }

std::uint64_t textHash(std::string_view cell) {
  std::int64_t value = 0;
  if (mayBeInteger(cell) && cell.size() <= 20 && isCanonicalInteger(cell) &&
      readInteger(cell, value)) {
    return integerHash(value);
  }
  return std::hash<std::string_view>{}(cell);
}

KeyColumn::KeyColumn(const Attribute& column, bool manyRows) : cells(&column.columnCells()) {
  if (manyRows && cells->encoding() == CellEncoding::kDictionary &&
      cells->values().size() < cells->size()) {
    const Dictionary& dictionary = cells->values();
    codeHashes.reserve(dictionary.size());
    for (std::size_t code = 0; code < dictionary.size(); ++code) {
      codeHashes.push_back(textHash(dictionary.values[code]));
    }
  }
}

std::uint64_t KeyColumn::hashAt(int row) const {
  if (!present(row)) return textHash({});
  const auto at = static_cast<std::size_t>(row);
  if (cells->isNull(at)) return kNullHash;
  switch (cells->encoding()) {
    case CellEncoding::kInteger:
      return integerHash(cells->integerAt(at));
    case CellEncoding::kDictionary:
      if (!codeHashes.empty()) return codeHashes[cells->codeAt(at)];
      return textHash(cells->values().values[cells->codeAt(at)]);
    default:
      return textHash((*cells)[at]);
  }
}

std::string_view KeyColumn::textAt(int row, CellDigits& digits) const {
  if (!present(row)) return {};
  const auto at = static_cast<std::size_t>(row);
  if (cells->encoding() != CellEncoding::kInteger) return (*cells)[at];
  if (cells->isNull(at)) return {};
  const auto written =
      std::to_chars(digits.bytes, digits.bytes + sizeof digits.bytes, cells->integerAt(at));
  return {digits.bytes, static_cast<std::size_t>(written.ptr - digits.bytes)};
}

bool KeyColumn::sameCell(int row, const KeyColumn& other, int otherRow) const {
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
    if (cells->sharesDictionaryWith(*other.cells)) {
      return cells->codeAt(at) == other.cells->codeAt(otherAt);
    }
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
  if (isNull(row)) return false;
  if (present(row) && cells->encoding() == CellEncoding::kInteger) {
    return integerHasText(cells->integerAt(static_cast<std::size_t>(row)), text);
  }
  CellDigits digits;
  return textAt(row, digits) == text;
}

std::vector<KeyColumn> keyColumnsOf(const std::vector<const Attribute*>& columns, bool manyRows) {
  std::vector<KeyColumn> keys;
  keys.reserve(columns.size());
  for (const Attribute* column : columns) keys.emplace_back(*column, manyRows);
  return keys;
}

}  // namespace minidb
