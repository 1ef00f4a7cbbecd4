#include "storage/ColumnCells.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <utility>

#include "types/Interruption.h"

namespace minidb {

namespace {

// Room for `needed` where `capacity` is: at least twice `capacity` when it
// must grow, so that repeated appends stay linear.
std::size_t grown(std::size_t needed, std::size_t capacity) {
  return needed > capacity ? std::max(needed, 2 * capacity) : capacity;
}

std::size_t slotCountFor(std::size_t values) {
  std::size_t count = 16;
  while (count < 2 * values) count *= 2;
  return count;
}

std::size_t hashOf(std::string_view value) { return std::hash<std::string_view>{}(value); }

}  // namespace

long Dictionary::codeOf(std::string_view value) const noexcept {
  if (slots.empty()) return -1;
  const std::size_t mask = slots.size() - 1;
  for (std::size_t position = hashOf(value) & mask; slots[position] != 0;
       position = (position + 1) & mask) {
    const std::uint32_t code = slots[position] - 1;
    if (values[code] == value) return static_cast<long>(code);
  }
  return -1;
}

bool ColumnCells::holds(std::string_view cell) const noexcept {
  return text.holds(cell) || (dictionary && dictionary->values.holds(cell));
}

Dictionary& ColumnCells::ownDictionary(std::size_t added, std::size_t bytes) {
  if (!dictionary) {
    dictionary = std::make_shared<Dictionary>();
  } else if (dictionary.use_count() > 1) {
    dictionary = std::make_shared<Dictionary>(*dictionary);
  }
  Dictionary& own = *dictionary;
  const std::size_t count = own.size() + added;
  own.values.reserve(grown(count, own.values.cellCapacity()),
                     grown(own.values.byteCount() + bytes, own.values.byteCapacity()));
  if (2 * count > own.slots.size()) {
    std::vector<std::uint32_t> slots(std::max(slotCountFor(count), 2 * own.slots.size()), 0);
    const std::size_t mask = slots.size() - 1;
    for (std::size_t code = 0; code < own.size(); ++code) {
      std::size_t position = hashOf(own.values[code]) & mask;
      while (slots[position] != 0) position = (position + 1) & mask;
      slots[position] = static_cast<std::uint32_t>(code + 1);
    }
    own.slots = std::move(slots);
  }
  return own;
}

void ColumnCells::widen(unsigned newWidth) {
  if (newWidth <= width) return;
  std::vector<std::uint8_t> wider;
  wider.reserve(codes.capacity() / width * newWidth);
  wider.resize(rows * newWidth);
  const unsigned oldWidth = width;
  std::swap(codes, wider);
  width = newWidth;
  // `wider` now holds the old codes.
  for (std::size_t row = 0; row < rows; ++row) {
    std::uint32_t code = 0;
    std::memcpy(&code, wider.data() + row * oldWidth, oldWidth);
    writeCode(row, code);
  }
}

void ColumnCells::writeCode(std::size_t row, std::uint32_t code) noexcept {
  std::uint8_t* at = codes.data() + row * width;
  for (unsigned i = 0; i < width; ++i) at[i] = static_cast<std::uint8_t>(code >> (8 * i));
}

void ColumnCells::turnToText() {
  TextCells cells;
  cells.reserve(rows, cellBytes);
  for (std::size_t row = 0; row < rows; ++row) cells.push((*this)[row]);
  text = std::move(cells);
  std::vector<std::uint8_t>().swap(codes);
  dictionary.reset();
  width = 1;
  rows = 0;
  cellBytes = 0;
  kind = CellEncoding::kText;
}

void ColumnCells::chooseAfterGrowth(std::size_t before) noexcept {
  if (kind != CellEncoding::kText || before >= kChoiceRows || text.size() < kChoiceRows) return;
  try {
    ColumnCells coded;
    coded.kind = CellEncoding::kDictionary;
    coded.codes.reserve(text.cellCapacity());
    for (std::size_t row = 0; row < text.size(); ++row) {
      coded.push(text[row]);
      if (coded.kind == CellEncoding::kText) return;
    }
    *this = std::move(coded);
  } catch (const std::bad_alloc&) {
    // The column stays as it was: text.
  }
}

long ColumnCells::codeFor(std::string_view cell) {
  const long found = dictionary ? dictionary->codeOf(cell) : -1;
  if (found >= 0) return found;
  const std::size_t distinct = (dictionary ? dictionary->size() : 0) + 1;
  if (!worthKeeping(distinct, rows + 1)) {
    turnToText();
    return -1;
  }
  // All the room first; then nothing below allocates.
  Dictionary& own = ownDictionary(1, cell.size());
  widen(widthFor(distinct));
  const auto code = static_cast<std::uint32_t>(own.size());
  own.values.push(cell);
  const std::size_t mask = own.slots.size() - 1;
  std::size_t position = hashOf(cell) & mask;
  while (own.slots[position] != 0) position = (position + 1) & mask;
  own.slots[position] = code + 1;
  return code;
}

void ColumnCells::pushWideCode(std::uint32_t code, std::size_t length) {
  widen(widthFor(static_cast<std::size_t>(code) + 1));
  codes.resize(codes.size() + width);
  writeCode(rows, code);
  ++rows;
  cellBytes += length;
}

void ColumnCells::makeRoom(std::size_t added, std::size_t bytes) {
  roomMade = true;
  if (kind == CellEncoding::kDictionary && added > 0) {
    const std::size_t distinct = (dictionary ? dictionary->size() : 0) + added;
    if (worthKeeping(distinct, rows + added)) {
      ownDictionary(added, bytes);
      widen(widthFor(distinct));
    } else {
      turnToText();
    }
  }
  reserveMore(added, bytes);
}

void ColumnCells::reserveMore(std::size_t added, std::size_t bytes) {
  if (kind == CellEncoding::kText) {
    text.reserve(grown(text.size() + added, text.cellCapacity()),
                 grown(text.byteCount() + bytes, text.byteCapacity()));
  } else {
    codes.reserve(grown((rows + added) * width, codes.capacity()));
  }
}

void ColumnCells::push(std::string_view cell) {
  if (kind == CellEncoding::kDictionary) {
    const long code = codeFor(cell);
    if (code >= 0) return pushCode(static_cast<std::uint32_t>(code), cell.size());
  }
  text.push(cell);
  if (text.size() == kChoiceRows) chooseAfterGrowth(kChoiceRows - 1);
}

void ColumnCells::pushRepeated(std::string_view cell, std::size_t count) {
  if (count == 0) return;
  if (kind == CellEncoding::kDictionary) {
    const long code = codeFor(cell);
    if (code >= 0) {
      reserveMore(count, 0);
      for (std::size_t i = 0; i < count; ++i)
        pushCode(static_cast<std::uint32_t>(code), cell.size());
      return;
    }
  }
  const std::size_t before = text.size();
  text.pushRepeated(cell, count);
  chooseAfterGrowth(before);
}

void ColumnCells::pushEmpty(std::size_t count) { pushRepeated({}, count); }

void ColumnCells::pushRange(const ColumnCells& source, std::size_t begin, std::size_t end) {
  end = std::min(end, source.size());
  if (begin >= end) return;
  if (kind == CellEncoding::kText && source.kind == CellEncoding::kText) {
    const std::size_t before = text.size();
    text.pushRange(source.text, begin, end);
    chooseAfterGrowth(before);
    return;
  }
  reserveMore(end - begin, 0);
  for (std::size_t row = begin; row < end; ++row) {
    checkInterruptEvery(row);
    pushFrom(source, row);
  }
}

void ColumnCells::followEncodingOf(const ColumnCells& source) {
  // A column that has cells, or room made for a change, keeps its encoding.
  if (!empty() || roomMade || kind == source.kind) return;
  kind = source.kind;
  if (kind == CellEncoding::kDictionary) {
    const std::size_t capacity = text.cellCapacity();
    text = TextCells();
    dictionary = source.dictionary;
    width = source.width;
    codes.reserve(capacity * width);
  }
}

void ColumnCells::setRows(const std::vector<int>& targets, std::string_view cell) {
  if (kind == CellEncoding::kDictionary) {
    const long code = codeFor(cell);
    if (code >= 0) {
      for (const int row : targets) {
        cellBytes += cell.size();
        cellBytes -= (*this)[static_cast<std::size_t>(row)].size();
        writeCode(static_cast<std::size_t>(row), static_cast<std::uint32_t>(code));
      }
      return;
    }
  }
  if (sameLengths(targets, cell)) {
    for (const int row : targets) text.overwrite(static_cast<std::size_t>(row), cell);
    return;
  }
  text = rewritten(targets, cell);
}

bool ColumnCells::sameLengths(const std::vector<int>& targets, std::string_view cell) const {
  return std::all_of(targets.begin(), targets.end(), [&](int row) {
    return text[static_cast<std::size_t>(row)].size() == cell.size();
  });
}

ColumnCells ColumnCells::withRowsSet(const std::vector<int>& targets, std::string_view cell) const {
  if (kind == CellEncoding::kText && !sameLengths(targets, cell)) {
    ColumnCells copy;
    copy.kind = CellEncoding::kText;
    copy.text = rewritten(targets, cell);
    return copy;
  }
  ColumnCells copy = *this;
  copy.setRows(targets, cell);
  return copy;
}

TextCells ColumnCells::rewritten(const std::vector<int>& targets, std::string_view cell) const {
  // The column is written anew, once, the cells between two targets copied
  // as one run.
  std::size_t bytes = text.byteCount();
  for (const int row : targets) bytes += cell.size() - text[static_cast<std::size_t>(row)].size();
  TextCells result;
  result.reserve(text.size(), bytes);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    checkInterruptEvery(i);
    const auto target = static_cast<std::size_t>(targets[i]);
    result.pushRange(text, kept, target);
    result.push(cell);
    kept = target + 1;
  }
  result.pushRange(text, kept, text.size());
  return result;
}

void ColumnCells::removeRows(const std::vector<int>& removed) noexcept {
  if (kind == CellEncoding::kText) return text.removeRows(removed);
  std::size_t next = 0;
  long previous = -1;
  std::size_t write = 0;
  for (std::size_t row = 0; row < rows; ++row) {
    while (next < removed.size() &&
           (removed[next] <= previous || static_cast<std::size_t>(removed[next]) < row)) {
      ++next;
    }
    if (next < removed.size() && static_cast<std::size_t>(removed[next]) == row) {
      previous = removed[next];
      cellBytes -= (*this)[row].size();
      continue;
    }
    if (write != row) std::memmove(codes.data() + write * width, codes.data() + row * width, width);
    ++write;
  }
  rows = write;
  codes.resize(rows * width);
}

void ColumnCells::clear() noexcept {
  text.clear();
  codes.clear();
  dictionary.reset();
  width = 1;
  rows = 0;
  cellBytes = 0;
  kind = CellEncoding::kText;
}

}  // namespace minidb
