#include "engine/TupleIndex.h"

#include <string_view>

#include "engine/CellHash.h"
#include "engine/KeyColumn.h"
#include "types/Interruption.h"

namespace minidb {

namespace {

bool tuplesEqual(const std::vector<KeyColumn>& left, int leftRow,
                 const std::vector<KeyColumn>& right, int rightRow) {
  if (left.size() != right.size()) return false;
  for (std::size_t k = 0; k < left.size(); ++k) {
    if (!left[k].sameCell(leftRow, right[k], rightRow)) return false;
  }
  return true;
}

std::vector<KeyColumn> keyColumnsOf(const Relation& relation) {
  std::vector<const Attribute*> columns;
  for (const Attribute& column : relation.attributeList()) columns.push_back(&column);
  return keyColumnsOf(columns, true);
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

// The hash of tuples 0 .. tuples - 1 over `keys`, in row order. Equal tuples have equal
// hashes. The cells are read column by column, in storage order.
std::vector<std::uint64_t> hashTuples(const std::vector<KeyColumn>& keys, int tuples) {
  const auto rows = static_cast<std::size_t>(tuples);
  std::vector<std::uint64_t> hashes(rows, 0);
  for (const KeyColumn& key : keys) key.mixInto(hashes);
  return hashes;
}

}  // namespace

TupleIndex::TupleIndex(const Relation& indexed, Empty)
    : keys(keyColumnsOf(indexed)),
      hashes(hashTuples(keys, indexed.getTupleCount())),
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
  const std::vector<KeyColumn> otherKeys = keyColumnsOf(other);
  const std::vector<std::uint64_t> otherHashes = hashTuples(otherKeys, other.getTupleCount());
  std::vector<int> rows;
  for (std::size_t row = 0; row < otherHashes.size(); ++row) {
    checkInterruptEvery(row);
    if (row + kProbeDistance < otherHashes.size()) prefetch(otherHashes[row + kProbeDistance]);
    if (contains(other, otherKeys, static_cast<int>(row), otherHashes[row]) == found) {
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
    if (!contains(other, seen.keys, tuple, otherHashes[row]) && seen.insert(tuple)) {
      rows.push_back(tuple);
    }
  }
  return rows;
}

bool TupleIndex::insert(int row) {
  const std::uint64_t hash = hashes[static_cast<std::size_t>(row)];
  Slot& slot = slots[find(keys, row, hash)];
  if (slot.row >= 0) return false;
  slot = Slot{tagOf(hash), row};
  return true;
}

bool TupleIndex::contains(const Relation& other, const std::vector<KeyColumn>& otherKeys, int row,
                          std::uint64_t hash) const {
  if (row < 0 || row >= other.getTupleCount()) return false;
  return slots[find(otherKeys, row, hash)].row >= 0;
}

void TupleIndex::prefetch(std::uint64_t hash) const {
  __builtin_prefetch(&slots[static_cast<std::size_t>(hash & mask)]);
}

std::size_t TupleIndex::find(const std::vector<KeyColumn>& other, int row,
                             std::uint64_t hash) const {
  // Distinct rows of the relation are never more than half the slots, so the
  // probe always reaches a free slot.
  const std::uint32_t tag = tagOf(hash);
  std::size_t position = static_cast<std::size_t>(hash & mask);
  while (slots[position].row >= 0) {
    const Slot& slot = slots[position];
    if (slot.tag == tag && tuplesEqual(keys, slot.row, other, row)) break;
    position = (position + 1) & static_cast<std::size_t>(mask);
  }
  return position;
}

}  // namespace minidb
