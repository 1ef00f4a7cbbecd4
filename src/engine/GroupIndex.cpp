#include "engine/GroupIndex.h"

#include <climits>
#include <cstddef>
#include <string_view>
#include <utility>

#include "engine/CellHash.h"
#include "engine/TupleRows.h"

namespace minidb {

namespace {

// How many rows ahead of a lookup its slot is asked for, and the first cell
// of the group in that slot (GroupIndex::prefetchSlot, prefetchFirstCell).
constexpr std::size_t kSlotLookAhead = 16;
constexpr std::size_t kCellLookAhead = 8;

// The hash of rows 0 .. rows - 1 over `columns`, read column by column, in
// storage order. Rows with equal cells in every column have equal hashes.
std::vector<std::uint64_t> hashRows(const std::vector<const Attribute*>& columns, int rows) {
  std::vector<std::uint64_t> hashes(static_cast<std::size_t>(rows), 0);
  for (const Attribute* column : columns) {
    for (int row = 0; row < rows; ++row) {
      std::uint64_t& hash = hashes[static_cast<std::size_t>(row)];
      hash = mixCell(hash, cellAt(*column, row));
    }
  }
  return hashes;
}

bool keysEqual(const std::vector<const Attribute*>& left, int leftRow,
               const std::vector<const Attribute*>& right, int rightRow) {
  for (std::size_t k = 0; k < left.size(); ++k) {
    if (cellAt(*left[k], leftRow) != cellAt(*right[k], rightRow)) return false;
  }
  return true;
}

std::uint32_t tagOf(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

// Room for `groups` groups with at least a quarter of the slots free.
std::size_t slotCountFor(int groups) {
  std::size_t count = 16;
  while (3 * count < 4 * static_cast<std::size_t>(groups > 0 ? groups : 0)) count *= 2;
  return count;
}

}  // namespace

GroupIndex::GroupIndex(std::vector<const Attribute*> keyColumns, int rows, int expectedGroups)
    : columns(std::move(keyColumns)),
      hashes(hashRows(columns, rows)),
      next(static_cast<std::size_t>(rows > 0 ? rows : 0), -1),
      slots(slotCountFor(expectedGroups)) {
  // Rows enter from the last to the first, each at the front of its group's
  // chain, so that every chain lists its rows in increasing order and every
  // group's first row is its smallest.
  for (int row = rows - 1; row >= 0; --row) {
    const auto at = static_cast<std::size_t>(row);
    if (at >= kSlotLookAhead) prefetchSlot(hashes[at - kSlotLookAhead]);
    if (at >= kCellLookAhead) prefetchFirstCell(hashes[at - kCellLookAhead]);
    Slot& slot = slots[find(columns, row, hashes[at])];
    if (slot.first < 0) {
      slot = Slot{tagOf(hashes[at]), row, 1};
      ++groups;
      growIfCrowded();
    } else {
      next[at] = slot.first;
      slot.first = row;
      ++slot.size;
    }
  }
}

void GroupIndex::growIfCrowded() {
  if (4 * groups < 3 * slots.size()) return;
  const std::vector<Slot> old = std::move(slots);
  slots.assign(2 * old.size(), Slot{});
  const std::size_t mask = slots.size() - 1;
  // Distinct groups need no comparison: each goes to the first free slot
  // from its hash on.
  for (const Slot& slot : old) {
    if (slot.first < 0) continue;
    std::size_t position = hashes[static_cast<std::size_t>(slot.first)] & mask;
    while (slots[position].first >= 0) position = (position + 1) & mask;
    slots[position] = slot;
  }
}

void GroupIndex::prefetchSlot(std::uint64_t hash) const {
  __builtin_prefetch(&slots[hash & (slots.size() - 1)]);
}

void GroupIndex::prefetchFirstCell(std::uint64_t hash) const {
  const Slot& slot = slots[hash & (slots.size() - 1)];
  if (slot.first < 0 || slot.tag != tagOf(hash) || columns.empty()) return;
  const std::vector<std::string>& cells = columns.front()->cells();
  if (static_cast<std::size_t>(slot.first) < cells.size()) {
    __builtin_prefetch(&cells[static_cast<std::size_t>(slot.first)]);
  }
}

std::size_t GroupIndex::find(const std::vector<const Attribute*>& probe, int row,
                             std::uint64_t hash) const {
  // At most three quarters of the slots hold groups, so the probe always
  // reaches a free one.
  const std::uint32_t tag = tagOf(hash);
  const std::size_t mask = slots.size() - 1;
  std::size_t position = hash & mask;
  while (slots[position].first >= 0) {
    const Slot& slot = slots[position];
    if (slot.tag == tag && keysEqual(columns, slot.first, probe, row)) break;
    position = (position + 1) & mask;
  }
  return position;
}

std::vector<int> GroupIndex::firstRowOfEachGroup() const {
  std::vector<char> isFirst(next.size(), 0);
  for (const Slot& slot : slots) {
    if (slot.first >= 0) isFirst[static_cast<std::size_t>(slot.first)] = 1;
  }
  std::vector<int> firsts;
  firsts.reserve(groups);
  for (std::size_t row = 0; row < isFirst.size(); ++row) {
    if (isFirst[row] != 0) firsts.push_back(static_cast<int>(row));
  }
  return firsts;
}

bool GroupIndex::matchRows(const std::vector<const Attribute*>& probe, int rows,
                           std::vector<int>& probeRows, std::vector<int>& indexedRows) const {
  probeRows.clear();
  indexedRows.clear();
  if (probe.size() != columns.size()) return true;
  const std::vector<std::uint64_t> probeHashes = hashRows(probe, rows);
  // First the group of every probe row, and how many pairs there are in
  // all; the pairs are then laid out at once.
  std::vector<int> firstMatch(probeHashes.size(), -1);
  std::vector<int> matchCount(probeHashes.size(), 0);
  long long pairs = 0;
  for (std::size_t row = 0; row < probeHashes.size(); ++row) {
    if (row + kSlotLookAhead < probeHashes.size()) {
      prefetchSlot(probeHashes[row + kSlotLookAhead]);
    }
    if (row + kCellLookAhead < probeHashes.size()) {
      prefetchFirstCell(probeHashes[row + kCellLookAhead]);
    }
    const Slot& slot = slots[find(probe, static_cast<int>(row), probeHashes[row])];
    firstMatch[row] = slot.first;
    matchCount[row] = slot.size;
    pairs += slot.size;
  }
  if (pairs > INT_MAX) return false;
  probeRows.resize(static_cast<std::size_t>(pairs));
  indexedRows.resize(static_cast<std::size_t>(pairs));
  // A group of one row needs no walk along its chain.
  std::size_t pair = 0;
  for (std::size_t row = 0; row < firstMatch.size(); ++row) {
    int match = firstMatch[row];
    for (int left = matchCount[row]; left > 0; --left) {
      probeRows[pair] = static_cast<int>(row);
      indexedRows[pair++] = match;
      if (left > 1) match = next[static_cast<std::size_t>(match)];
    }
  }
  return true;
}

}  // namespace minidb
