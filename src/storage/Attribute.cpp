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

// How many positions ahead the gathering addCells asks the processor for
// what locates a cell (its offsets or code), and for the cell's bytes, which
// can be found once that has come in. Gathered rows lie scattered over a
// long column, so each is a cache miss the processor cannot foresee; asking
// early lets misses overlap.
constexpr std::size_t kLocatorDistance = 16;
constexpr std::size_t kCellDistance = 8;

}  // namespace

const ColumnCells& Attribute::noCells() {
  static const ColumnCells empty;
  return empty;
}

Attribute::Attribute() : Attribute("", "", false) {}

Attribute::Attribute(std::string attributeName, std::string typeText, bool keyFlag)
    : values(std::make_shared<ColumnCells>()),
      name(std::move(attributeName)),
      type(std::move(typeText)),
      key(keyFlag) {}

ColumnCells& Attribute::ownCells() {
  // Shared or moved-from: cells of our own, copied once.
  if (!values || values.use_count() != 1) values = std::make_shared<ColumnCells>(cells());
  return *values;
}

void Attribute::addCell(std::string cell) { ownCells().push(cell); }

void Attribute::addNull() { ownCells().pushNull(); }

void Attribute::setNull(int index) { setNulls({index}); }

void Attribute::addRepeatedCell(std::string_view cell, int count) {
  if (count < 1) return;
  // Making room may move our cells, and `cell` with them when it views one.
  if (cells().holds(cell)) {
    const std::string copy(cell);
    addRepeatedCell(copy, count);
    return;
  }
  ownCells().pushRepeated(cell, static_cast<std::size_t>(count));
}

void Attribute::addRepeatedCell(const Attribute& source, int row, int count) {
  if (count < 1) return;
  const std::shared_ptr<const ColumnCells> from = source.values;
  const ColumnCells& cells = from ? *from : noCells();
  if (row < 0 || static_cast<std::size_t>(row) >= cells.size()) {
    addRepeatedCell(std::string_view(), count);
    return;
  }
  ColumnCells& own = ownCells();
  own.reserveMore(static_cast<std::size_t>(count), 0);
  own.pushFromRepeated(cells, static_cast<std::size_t>(row), static_cast<std::size_t>(count));
}

// In every addCells, holding the source's cells keeps them alive and apart
// from ours while we append: when the source is this attribute or shares its
// cells, ownCells then copies ours first.

void Attribute::addCells(const Attribute& source, int count) {
  if (count < 1) return;
  const std::shared_ptr<const ColumnCells> from = source.values;
  const ColumnCells& cells = from ? *from : noCells();
  const std::size_t present = std::min(cells.size(), static_cast<std::size_t>(count));
  ColumnCells& own = ownCells();
  own.followEncodingOf(cells);
  const std::size_t bytes = cells.empty() ? 0 : cells.byteCount() / cells.size() * present;
  own.reserveMore(static_cast<std::size_t>(count), bytes);
  own.pushRange(cells, 0, present);
  own.pushEmpty(static_cast<std::size_t>(count) - present);
}

namespace {

// Appends the cells of `cells` at `rows` to `own` through push(own, row),
// asking ahead for what each will read.
template <typename Push>
void gather(ColumnCells& own, const ColumnCells& cells, const std::vector<int>& rows, Push push) {
  const auto present = [&cells](int row) {
    return row >= 0 && static_cast<std::size_t>(row) < cells.size();
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    checkInterruptEvery(i);
    if (i + kLocatorDistance < rows.size() && present(rows[i + kLocatorDistance])) {
      __builtin_prefetch(cells.locatorOf(static_cast<std::size_t>(rows[i + kLocatorDistance])));
    }
    if (i + kCellDistance < rows.size() && present(rows[i + kCellDistance])) {
      __builtin_prefetch(cells.startOf(static_cast<std::size_t>(rows[i + kCellDistance])));
    }
    if (present(rows[i])) {
      push(own, static_cast<std::size_t>(rows[i]));
    } else {
      own.push({});
    }
  }
}

}  // namespace

void Attribute::addCells(const Attribute& source, const std::vector<int>& rows) {
  const std::shared_ptr<const ColumnCells> from = source.values;
  const ColumnCells& cells = from ? *from : noCells();
  ColumnCells& own = ownCells();
  own.followEncodingOf(cells);
  // The gathered cells' bytes are guessed from the source's average cell.
  const std::size_t guess = cells.empty() ? 0 : cells.byteCount() / cells.size() * rows.size();
  own.reserveMore(rows.size(), guess);
  // The common cases, without NULL, in loops of their own.
  if (!cells.mayHoldNull() && own.sharesDictionaryWith(cells)) {
    gather(own, cells, rows,
           [&cells](ColumnCells& to, std::size_t row) { to.pushCodeOf(cells, row); });
  } else if (!cells.mayHoldNull() && cells.encoding() == CellEncoding::kText) {
    gather(own, cells, rows, [&cells](ColumnCells& to, std::size_t row) { to.push(cells[row]); });
  } else {
    gather(own, cells, rows,
           [&cells](ColumnCells& to, std::size_t row) { to.pushFrom(cells, row); });
  }
}

void Attribute::removeCell(int index) {
  if (index < 0 || index >= getSize()) return;
  ownCells().removeRows({index});
}

void Attribute::setCell(int index, std::string cell) { setCells({index}, cell); }

namespace {

// The positions of `rows` to set in a column of `size` cells: increasing
// and within the cells.
std::vector<int> targetsOf(const std::vector<int>& rows, std::size_t size) {
  std::vector<int> targets;
  targets.reserve(rows.size());
  for (const int row : rows) {
    if (row >= 0 && static_cast<std::size_t>(row) < size &&
        (targets.empty() || row > targets.back())) {
      targets.push_back(row);
    }
  }
  return targets;
}

}  // namespace

void Attribute::setNulls(const std::vector<int>& rows) {
  const std::vector<int> targets = targetsOf(rows, static_cast<std::size_t>(getSize()));
  if (!targets.empty()) ownCells().setNullRows(targets);
}

void Attribute::setCells(const std::vector<int>& rows, std::string_view cell) {
  const std::vector<int> targets = targetsOf(rows, static_cast<std::size_t>(getSize()));
  if (targets.empty()) return;
  const std::string copy(cells().holds(cell) ? cell : std::string_view());
  const std::string_view value = copy.empty() ? cell : std::string_view(copy);
  if (values && values.use_count() == 1) {
    values->setRows(targets, value);
  } else {
    values = std::make_shared<ColumnCells>(cells().withRowsSet(targets, value));
  }
}

void Attribute::swapCells(Attribute& other) noexcept { values.swap(other.values); }

void Attribute::removeCells(const std::vector<int>& rows) {
  const auto size = static_cast<std::size_t>(getSize());
  const bool removesAny = std::any_of(rows.begin(), rows.end(), [size](int row) {
    return row >= 0 && static_cast<std::size_t>(row) < size;
  });
  if (removesAny) ownCells().removeRows(rows);
}

void Attribute::makeRoom(int added, std::size_t bytes) {
  ownCells().makeRoom(static_cast<std::size_t>(std::max(added, 0)), bytes, false);
}

void Attribute::makeRoomFor(std::string_view cell) {
  ColumnCells& own = ownCells();
  own.makeRoom(1, cell.size(), !own.isNumeric() || own.fits(cell));
}

void Attribute::makeRoomFor(const Attribute& source, int count) {
  const std::shared_ptr<const ColumnCells> from = source.values;
  const ColumnCells& cells = from ? *from : noCells();
  const auto added = static_cast<std::size_t>(std::max(count, 0));
  ColumnCells& own = ownCells();
  own.makeRoom(added, cells.byteCount(), own.fitsAll(cells, added));
  if (cells.mayHoldNull()) own.makeRoomForNulls(added);
}

void Attribute::makeRoomForNulls(int added) {
  ownCells().makeRoomForNulls(static_cast<std::size_t>(std::max(added, 0)));
}

void Attribute::clearAllValues() {
  // A shared column is let go rather than copied only to be emptied.
  if (values && values.use_count() == 1) {
    values->clear();
  } else {
    values = std::make_shared<ColumnCells>();
  }
}

std::string Attribute::operator[](int index) const { return std::string(cellView(index)); }

std::vector<std::string> Attribute::getValues() const {
  const ColumnCells& text = cells();
  std::vector<std::string> copies;
  copies.reserve(text.size());
  for (std::size_t row = 0; row < text.size(); ++row) copies.emplace_back(text[row]);
  return copies;
}

void Attribute::reserveCells(int count) {
  if (count <= getSize()) return;
  const ColumnCells& text = cells();
  const auto added = static_cast<std::size_t>(count - getSize());
  // The bytes are guessed from the average cell so far.
  const std::size_t bytes = text.empty() ? 0 : text.byteCount() / text.size() * added;
  ownCells().reserveMore(added, bytes);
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
  const ColumnCells& text = cells();
  for (std::size_t row = 0; row < text.size(); ++row) std::cout << text[row] << "\n";
  std::cout << kAttributeRule;
}

}  // namespace minidb
