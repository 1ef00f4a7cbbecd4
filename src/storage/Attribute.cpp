#include "storage/Attribute.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iostream>
#include <utility>

#include "types/Interruption.h"

namespace minidb {

namespace {

constexpr const char* kAttributeRule = "-------------\n";

// How many positions ahead the gathering addCells asks the processor for a
// cell. Gathered rows lie scattered over a long column, so each cell is a
// cache miss the processor cannot foresee; asking early lets misses overlap.
constexpr std::size_t kPrefetchDistance = 16;

const std::vector<std::string>& noCells() {
  static const std::vector<std::string> empty;
  return empty;
}

}  // namespace

Attribute::Attribute() : Attribute("", "", false) {}

Attribute::Attribute(std::string attributeName, std::string typeText, bool keyFlag)
    : values(std::make_shared<std::vector<std::string>>()),
      name(std::move(attributeName)),
      type(std::move(typeText)),
      key(keyFlag) {}

std::vector<std::string>& Attribute::ownCells(std::size_t capacity) {
  if (values && values.use_count() == 1) {
    if (capacity > values->capacity()) values->reserve(capacity);
    return *values;
  }
  // Shared or moved-from: a vector of our own, made large enough at once so
  // that each cell is copied a single time.
  auto own = std::make_shared<std::vector<std::string>>();
  own->reserve(std::max(capacity, cells().size()));
  own->insert(own->end(), cells().begin(), cells().end());
  values = std::move(own);
  return *values;
}

std::vector<std::string>& Attribute::ownCellsWithRoom(std::size_t added) {
  const std::size_t needed = cells().size() + added;
  // Cells still shared are copied anyway, so their capacity does not count.
  const std::size_t capacity = values && values.use_count() == 1 ? values->capacity() : 0;
  return ownCells(needed > capacity ? std::max(needed, 2 * capacity) : 0);
}

void Attribute::addCell(std::string cell) { ownCells().push_back(std::move(cell)); }

void Attribute::addRepeatedCell(const std::string& cell, int count) {
  if (count < 1) return;
  // Making room may move our cells, and `cell` with them when it is one.
  const std::vector<std::string>& current = cells();
  const std::less<const std::string*> before;
  if (!current.empty() && !before(&cell, current.data()) &&
      before(&cell, current.data() + current.size())) {
    const std::string copy = cell;
    addRepeatedCell(copy, count);
    return;
  }
  std::vector<std::string>& own = ownCellsWithRoom(static_cast<std::size_t>(count));
  own.insert(own.end(), static_cast<std::size_t>(count), cell);
}

// In both addCells, holding the source's cells keeps them alive and apart
// from ours while we append: when the source is this attribute or shares its
// cells, ownCells then copies ours first.

void Attribute::addCells(const Attribute& source, int count) {
  if (count < 1) return;
  const std::shared_ptr<const std::vector<std::string>> from = source.values;
  std::vector<std::string>& own = ownCellsWithRoom(static_cast<std::size_t>(count));
  const std::vector<std::string>& cells = from ? *from : noCells();
  const auto present =
      static_cast<std::ptrdiff_t>(std::min(cells.size(), static_cast<std::size_t>(count)));
  own.insert(own.end(), cells.begin(), cells.begin() + present);
  own.resize(own.size() + static_cast<std::size_t>(count - present));
}

void Attribute::addCells(const Attribute& source, const std::vector<int>& rows) {
  const std::shared_ptr<const std::vector<std::string>> from = source.values;
  std::vector<std::string>& own = ownCellsWithRoom(rows.size());
  const std::vector<std::string>& cells = from ? *from : noCells();
  const auto present = [&cells](int row) {
    return row >= 0 && static_cast<std::size_t>(row) < cells.size();
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    checkInterruptEvery(i);
    if (i + kPrefetchDistance < rows.size() && present(rows[i + kPrefetchDistance])) {
      __builtin_prefetch(&cells[static_cast<std::size_t>(rows[i + kPrefetchDistance])]);
    }
    if (present(rows[i])) {
      own.push_back(cells[static_cast<std::size_t>(rows[i])]);
    } else {
      own.emplace_back();
    }
  }
}

void Attribute::removeCell(int index) {
  if (index < 0 || index >= getSize()) return;
  std::vector<std::string>& own = ownCells();
  own.erase(own.begin() + index);
}

void Attribute::setCell(int index, std::string cell) {
  if (index < 0 || index >= getSize()) return;
  ownCells()[static_cast<std::size_t>(index)] = std::move(cell);
}

void Attribute::removeCells(const std::vector<int>& rows) {
  const auto size = static_cast<int>(cells().size());
  // The first position to remove; positions that are negative, beyond the
  // cells, or not above the one before are skipped.
  std::size_t next = 0;
  int previous = -1;
  const auto advance = [&] {
    while (next < rows.size() && (rows[next] <= previous || rows[next] >= size)) ++next;
  };
  advance();
  if (next == rows.size()) return;
  std::vector<std::string>& own = ownCells();
  // Each run of kept cells between two removed ones moves up in one go, by
  // the number of cells removed before it.
  auto write = own.begin() + rows[next];
  while (next < rows.size()) {
    previous = rows[next];
    ++next;
    advance();
    const auto runEnd = next < rows.size() ? own.begin() + rows[next] : own.end();
    write = std::move(own.begin() + previous + 1, runEnd, write);
  }
  own.erase(write, own.end());
}

void Attribute::makeRoom(int added) {
  ownCellsWithRoom(static_cast<std::size_t>(std::max(added, 0)));
}

void Attribute::clearAllValues() {
  // A shared column is let go rather than copied only to be emptied.
  if (values && values.use_count() == 1) {
    values->clear();
  } else {
    values = std::make_shared<std::vector<std::string>>();
  }
}

std::string Attribute::operator[](int index) const {
  if (index < 0 || index >= getSize()) return "";
  return cells()[static_cast<std::size_t>(index)];
}

std::vector<std::string> Attribute::getValues() const { return cells(); }

const std::vector<std::string>& Attribute::cells() const { return values ? *values : noCells(); }

void Attribute::reserveCells(int count) {
  if (count > getSize()) ownCells(static_cast<std::size_t>(count));
}

std::string Attribute::getName() const { return name; }

void Attribute::setName(std::string newName) {
  name = std::move(newName);
  nameChanges.note();
}

std::string Attribute::getType() const { return type; }

void Attribute::setType(std::string newType) { type = std::move(newType); }

bool Attribute::isKey() const { return key; }

void Attribute::setKey(bool newKey) { key = newKey; }

int Attribute::getSize() const { return static_cast<int>(cells().size()); }

void Attribute::display() const {
  std::cout << kAttributeRule << name << "\n" << type << "\n\n";
  for (const std::string& cell : cells()) std::cout << cell << "\n";
  std::cout << kAttributeRule;
}

}  // namespace minidb
