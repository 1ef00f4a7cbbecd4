#include "engine/TupleIndex.h"

#include <functional>
#include <string_view>

#include "engine/TupleRows.h"

namespace minidb {

namespace {

// Mixes every bit of `value` into every bit of the result (the finaliser of
// splitmix64), so that the low bits used as a slot position are well spread.
std::uint64_t spread(std::uint64_t value) {
  value ^= value >> 30;
  value *= 0xbf58476d1ce4e5b9ULL;
  value ^= value >> 27;
  value *= 0x94d049bb133111ebULL;
  return value ^ (value >> 31);
}

bool tuplesEqual(const Relation& left, int leftRow, const Relation& right, int rightRow) {
  const std::vector<Attribute>& leftColumns = left.attributeList();
  const std::vector<Attribute>& rightColumns = right.attributeList();
  if (leftColumns.size() != rightColumns.size()) return false;
  for (std::size_t k = 0; k < leftColumns.size(); ++k) {
    if (cellAt(leftColumns[k], leftRow) != cellAt(rightColumns[k], rightRow)) return false;
  }
  return true;
}

// The bits of a hash kept in a slot; the low bits pick the slot.
std::uint32_t tagOf(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

// The smallest power of two that is at least twice `rows`, and at least 2.
std::size_t slotCountFor(int rows) {
  std::size_t count = 2;
  while (count < 2 * static_cast<std::size_t>(rows)) count *= 2;
  return count;
}

}  // namespace

std::vector<std::uint64_t> hashTuples(const Relation& relation) {
  const auto rows = static_cast<std::size_t>(relation.getTupleCount());
  std::vector<std::uint64_t> hashes(rows, 0);
  for (const Attribute& column : relation.attributeList()) {
    for (std::size_t row = 0; row < rows; ++row) {
      const std::uint64_t cellHash =
          std::hash<std::string_view>{}(cellAt(column, static_cast<int>(row)));
      hashes[row] = spread(hashes[row] ^ cellHash) + 0x9e3779b97f4a7c15ULL;
    }
  }
  return hashes;
}

TupleIndex::TupleIndex(const Relation& relation)
    : relation(relation),
      hashes(hashTuples(relation)),
      slots(slotCountFor(relation.getTupleCount())),
      mask(static_cast<std::uint64_t>(slots.size() - 1)) {}

void TupleIndex::insertAll() {
  const int rows = relation.getTupleCount();
  for (int row = 0; row < rows; ++row) {
    const auto ahead = static_cast<std::size_t>(row) + kProbeDistance;
    if (ahead < hashes.size()) prefetch(hashes[ahead]);
    insert(row);
  }
}

bool TupleIndex::insert(int row) {
  if (row < 0 || row >= relation.getTupleCount()) return false;
  const std::uint64_t hash = hashes[static_cast<std::size_t>(row)];
  Slot& slot = slots[find(relation, row, hash)];
  if (slot.row >= 0) return false;
  slot = Slot{tagOf(hash), row};
  return true;
}

bool TupleIndex::contains(const Relation& other, int row, std::uint64_t hash) const {
  if (row < 0 || row >= other.getTupleCount()) return false;
  return slots[find(other, row, hash)].row >= 0;
}

void TupleIndex::prefetch(std::uint64_t hash) const {
  __builtin_prefetch(&slots[static_cast<std::size_t>(hash & mask)]);
}

std::size_t TupleIndex::find(const Relation& other, int row, std::uint64_t hash) const {
  // Distinct rows of the relation are never more than half the slots, so the
  // probe always reaches a free slot.
  const std::uint32_t tag = tagOf(hash);
  std::size_t position = static_cast<std::size_t>(hash & mask);
  while (slots[position].row >= 0) {
    const Slot& slot = slots[position];
    if (slot.tag == tag && tuplesEqual(relation, slot.row, other, row)) break;
    position = (position + 1) & static_cast<std::size_t>(mask);
  }
  return position;
}

}  // namespace minidb
