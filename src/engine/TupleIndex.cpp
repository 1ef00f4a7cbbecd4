#include "engine/TupleIndex.h"

#include <string_view>

#include "engine/CellHash.h"
#include "engine/TupleRows.h"
#include "types/Interruption.h"

namespace minidb {

namespace {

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

// How many tuples ahead of a probe its slot is asked for (TupleIndex::prefetch).
constexpr std::size_t kProbeDistance = 16;

// The hash of every tuple of `relation`, in row order. Equal tuples have equal
// hashes. The cells are read column by column, in storage order.
std::vector<std::uint64_t> hashTuples(const Relation& relation) {
  const auto rows = static_cast<std::size_t>(relation.getTupleCount());
  std::vector<std::uint64_t> hashes(rows, 0);
  for (const Attribute& column : relation.attributeList()) {
    for (std::size_t row = 0; row < rows; ++row) {
      checkInterruptEvery(row);
      hashes[row] = mixCell(hashes[row], cellAt(column, static_cast<int>(row)));
    }
  }
  return hashes;
}

}  // namespace

TupleIndex::TupleIndex(const Relation& indexed, Empty)
    : relation(indexed),
      hashes(hashTuples(indexed)),
      slots(slotCountFor(indexed.getTupleCount())),
      mask(static_cast<std::uint64_t>(slots.size() - 1)) {}

TupleIndex::TupleIndex(const Relation& indexed) : TupleIndex(indexed, Empty{}) {
  for (std::size_t row = 0; row < hashes.size(); ++row) {
    checkInterruptEvery(row);
    if (row + kProbeDistance < hashes.size()) prefetch(hashes[row + kProbeDistance]);
    if (!insert(static_cast<int>(row)) && firstRepeated < 0) firstRepeated = static_cast<int>(row);
  }
}

std::vector<int> TupleIndex::rowsOf(const Relation& other, bool found) const {
  const std::vector<std::uint64_t> otherHashes = hashTuples(other);
  std::vector<int> rows;
  for (std::size_t row = 0; row < otherHashes.size(); ++row) {
    checkInterruptEvery(row);
    if (row + kProbeDistance < otherHashes.size()) prefetch(otherHashes[row + kProbeDistance]);
    if (contains(other, static_cast<int>(row), otherHashes[row]) == found) {
      rows.push_back(static_cast<int>(row));
    }
  }
  return rows;
}

std::vector<int> TupleIndex::unseenRowsOf(const Relation& other) const {
  // The rows of `other` seen so far, which shares its hashes with the probes
  // into this index: each tuple of `other` is hashed once.
  TupleIndex seen(other, Empty{});
  const std::vector<std::uint64_t>& otherHashes = seen.hashes;
  std::vector<int> rows;
  for (std::size_t row = 0; row < otherHashes.size(); ++row) {
    checkInterruptEvery(row);
    if (row + kProbeDistance < otherHashes.size()) {
      prefetch(otherHashes[row + kProbeDistance]);
      seen.prefetch(otherHashes[row + kProbeDistance]);
    }
    const int tuple = static_cast<int>(row);
    if (!contains(other, tuple, otherHashes[row]) && seen.insert(tuple)) rows.push_back(tuple);
  }
  return rows;
}

bool TupleIndex::insert(int row) {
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
