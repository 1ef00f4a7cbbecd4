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

// Room for `needed` when `capacity` is too small: at least twice `capacity`,
// so that repeated appends stay linear; 0 when `capacity` suffices.
std::size_t grownTo(std::size_t needed, std::size_t capacity) {
  return needed > capacity ? std::max(needed, 2 * capacity) : 0;
}

}  // namespace

const TextCells& Attribute::noCells() {
  static const TextCells empty;
  return empty;
}

Attribute::Attribute() : Attribute("", "", false) {}

Attribute::Attribute(std::string attributeName, std::string typeText, bool keyFlag)
    : values(std::make_shared<TextCells>()),
      name(std::move(attributeName)),
      type(std::move(typeText)),
      key(keyFlag) {}

TextCells& Attribute::ownCells(std::size_t capacity, std::size_t bytes) {
  if (values && values.use_count() == 1) {
    values->reserve(capacity, bytes);
    return *values;
  }
  // Shared or moved-from: cells of our own, made large enough at once so
  // that each byte is copied a single time.
  auto own = std::make_shared<TextCells>();
  own->reserve(std::max(capacity, cells().size()), std::max(bytes, cells().byteCount()));
  own->pushPrefix(cells(), cells().size());
  values = std::move(own);
  return *values;
}

TextCells& Attribute::ownCellsWithRoom(std::size_t added, std::size_t bytes) {
  const TextCells& current = cells();
  // Cells still shared are copied anyway, so their capacity does not count.
  const bool owned = values && values.use_count() == 1;
  return ownCells(grownTo(current.size() + added, owned ? current.cellCapacity() : 0),
                  grownTo(current.byteCount() + bytes, owned ? current.byteCapacity() : 0));
}

void Attribute::addCell(std::string cell) { ownCells().push(cell); }

void Attribute::addRepeatedCell(std::string_view cell, int count) {
  if (count < 1) return;
  // Making room may move our cells, and `cell` with them when it views one.
  if (cells().holds(cell)) {
    const std::string copy(cell);
    addRepeatedCell(copy, count);
    return;
  }
  const auto times = static_cast<std::size_t>(count);
  ownCellsWithRoom(times, times * cell.size()).pushRepeated(cell, times);
}

// In both addCells, holding the source's cells keeps them alive and apart
// from ours while we append: when the source is this attribute or shares its
// cells, ownCells then copies ours first.

void Attribute::addCells(const Attribute& source, int count) {
  if (count < 1) return;
  const std::shared_ptr<const TextCells> from = source.values;
  const TextCells& text = from ? *from : noCells();
  const std::size_t present = std::min(text.size(), static_cast<std::size_t>(count));
  const std::size_t bytes =
      present == 0 ? 0
                   : static_cast<std::size_t>(text.startOf(present - 1) - text.startOf(0)) +
                         text[present - 1].size();
  TextCells& own = ownCellsWithRoom(static_cast<std::size_t>(count), bytes);
  own.pushPrefix(text, present);
  own.pushEmpty(static_cast<std::size_t>(count) - present);
}

void Attribute::addCells(const Attribute& source, const std::vector<int>& rows) {
  const std::shared_ptr<const TextCells> from = source.values;
  const TextCells& text = from ? *from : noCells();
  // The gathered cells' bytes are guessed from the source's average cell.
  const std::size_t guess = text.empty() ? 0 : text.byteCount() / text.size() * rows.size();
  TextCells& own = ownCellsWithRoom(rows.size(), guess);
  const auto present = [&text](int row) {
    return row >= 0 && static_cast<std::size_t>(row) < text.size();
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    checkInterruptEvery(i);
    if (i + kPrefetchDistance < rows.size() && present(rows[i + kPrefetchDistance])) {
      __builtin_prefetch(text.startOf(static_cast<std::size_t>(rows[i + kPrefetchDistance])));
    }
    own.push(present(rows[i]) ? text[static_cast<std::size_t>(rows[i])] : std::string_view());
  }
}

void Attribute::removeCell(int index) {
  if (index < 0 || index >= getSize()) return;
  ownCells().removeRows({index});
}

void Attribute::setCell(int index, std::string cell) { setCells({index}, cell); }

void Attribute::setCells(const std::vector<int>& rows, std::string_view cell) {
  const std::size_t size = cells().size();
  // The positions to set: increasing and within the cells.
  std::vector<int> targets;
  targets.reserve(rows.size());
  for (const int row : rows) {
    if (row >= 0 && static_cast<std::size_t>(row) < size &&
        (targets.empty() || row > targets.back())) {
      targets.push_back(row);
    }
  }
  if (targets.empty()) return;
  const std::string copy(cells().holds(cell) ? cell : std::string_view());
  const std::string_view value = copy.empty() ? cell : std::string_view(copy);
  const bool sameLengths = std::all_of(targets.begin(), targets.end(), [&](int row) {
    return cells()[static_cast<std::size_t>(row)].size() == value.size();
  });
  if (sameLengths) {
    TextCells& own = ownCells();
    for (const int row : targets) own.overwrite(static_cast<std::size_t>(row), value);
    return;
  }
  // Lengths change: the column is written anew, once.
  const TextCells& old = cells();
  std::size_t bytes = old.byteCount();
  for (const int row : targets) bytes += value.size() - old[static_cast<std::size_t>(row)].size();
  auto rewritten = std::make_shared<TextCells>();
  rewritten->reserve(size, bytes);
  // The cells between two targets are copied as one run.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    checkInterruptEvery(i);
    const auto target = static_cast<std::size_t>(targets[i]);
    rewritten->pushRange(old, kept, target);
    rewritten->push(value);
    kept = target + 1;
  }
  rewritten->pushRange(old, kept, size);
  values = std::move(rewritten);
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
  ownCellsWithRoom(static_cast<std::size_t>(std::max(added, 0)), bytes);
}

void Attribute::clearAllValues() {
  // A shared column is let go rather than copied only to be emptied.
  if (values && values.use_count() == 1) {
    values->clear();
  } else {
    values = std::make_shared<TextCells>();
  }
}

std::string Attribute::operator[](int index) const { return std::string(cellView(index)); }

std::vector<std::string> Attribute::getValues() const {
  const TextCells& text = cells();
  std::vector<std::string> copies;
  copies.reserve(text.size());
  for (std::size_t row = 0; row < text.size(); ++row) copies.emplace_back(text[row]);
  return copies;
}

void Attribute::reserveCells(int count) {
  if (count <= getSize()) return;
  const TextCells& text = cells();
  // The bytes are guessed from the average cell so far.
  const std::size_t bytes =
      text.empty() ? 0 : text.byteCount() / text.size() * static_cast<std::size_t>(count);
  ownCells(static_cast<std::size_t>(count), bytes);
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
  const TextCells& text = cells();
  for (std::size_t row = 0; row < text.size(); ++row) std::cout << text[row] << "\n";
  std::cout << kAttributeRule;
}

}  // namespace minidb
