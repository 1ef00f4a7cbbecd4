#include "engine/GroupIndex.h"

#include <climits>
#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>

#include "engine/CellHash.h"
#include "engine/KeyColumn.h"
#include "types/Interruption.h"

namespace minidb {

namespace {

// How many rows ahead of a lookup its slot is asked for, and the first cell
// of the group in that slot (GroupIndex::prefetchSlot, prefetchFirstCell).
constexpr std::size_t kSlotLookAhead = 16;
constexpr std::size_t kCellLookAhead = 8;

// A key's fingerprint, kept in its group's slot. A key of a single cell of
// at most seven bytes is its own fingerprint: the bytes, with the length in
// the top byte, so that equal fingerprints mean equal keys and a lookup
// reads no cell of the indexed rows. Any other key's fingerprint is its
// hash with the top bit set, which no short key has: equal fingerprints
// then still call for the cells to be compared.
constexpr std::uint64_t kLongKey = std::uint64_t{1} << 63;
constexpr std::size_t kShortKeyBytes = 7;

std::uint64_t longKeyFingerprint(std::uint64_t hash) { return hash | kLongKey; }

bool isExact(std::uint64_t fingerprint) { return (fingerprint & kLongKey) == 0; }

// The text of a single-column key's cell that is its own fingerprint: not
// NULL and of at most kShortKeyBytes bytes. False for any other key.
bool shortKeyText(const std::vector<KeyColumn>& keys, int row, CellDigits& digits,
                  std::string_view& text) {
  if (keys.size() != 1 || keys.front().isNull(row)) return false;
  text = keys.front().textAt(row, digits);
  return text.size() <= kShortKeyBytes;
}

std::uint64_t packed(std::string_view cell) {
  std::uint64_t fingerprint = static_cast<std::uint64_t>(cell.size()) << 56;
  for (std::size_t i = 0; i < cell.size(); ++i) {
    fingerprint |= static_cast<std::uint64_t>(static_cast<unsigned char>(cell[i])) << (8 * i);
  }
  return fingerprint;
}

std::uint64_t fingerprintOf(const std::vector<KeyColumn>& keys, int row, std::uint64_t hash) {
  CellDigits digits;
  std::string_view text;
  return shortKeyText(keys, row, digits, text) ? packed(text) : longKeyFingerprint(hash);
}

// The hash of rows 0 .. rows - 1 over `keys`, read column by column, in
// storage order. Rows with equal cells in every column have equal hashes; a
// short key's is spread from its fingerprint, which is cheaper to find.
std::vector<std::uint64_t> hashRows(const std::vector<KeyColumn>& keys, int rows) {
  std::vector<std::uint64_t> hashes(static_cast<std::size_t>(rows > 0 ? rows : 0), 0);
  if (keys.size() > 1) {
    for (const KeyColumn& key : keys) key.mixInto(hashes);
    return hashes;
  }
  for (const KeyColumn& key : keys) {
    for (int row = 0; row < rows; ++row) {
      checkInterruptEvery(static_cast<std::size_t>(row));
      CellDigits digits;
      std::string_view text;
      const std::uint64_t cellHash =
          shortKeyText(keys, row, digits, text) ? packed(text) : key.hashAt(row);
      std::uint64_t& hash = hashes[static_cast<std::size_t>(row)];
      hash = mixCellHash(hash, cellHash);
    }
  }
  return hashes;
}

bool keysEqual(const std::vector<KeyColumn>& left, int leftRow, const std::vector<KeyColumn>& right,
               int rightRow) {
  for (std::size_t k = 0; k < left.size(); ++k) {
    if (!left[k].sameCell(leftRow, right[k], rightRow)) return false;
  }
  return true;
}

// Whether row `row` has a NULL in any of `keys`.
bool hasNull(const std::vector<KeyColumn>& keys, int row) {
  for (const KeyColumn& key : keys) {
    if (key.isNull(row)) return true;
  }
  return false;
}

// Room for `groups` groups with at least a quarter of the slots free.
std::size_t slotCountFor(int groups) {
  std::size_t count = 16;
  while (3 * count < 4 * static_cast<std::size_t>(groups > 0 ? groups : 0)) count *= 2;
  return count;
}

}  // namespace

GroupIndex::GroupIndex(std::vector<const Attribute*> keyColumns, int rows, int expectedGroups)
    : columns(std::move(keyColumns)),
      keys(keyColumnsOf(columns, true)),
      hashes(hashRows(keys, rows)),
      next(static_cast<std::size_t>(rows > 0 ? rows : 0), -1),
      slots(slotCountFor(expectedGroups)) {
  // Rows enter from the last to the first, each at the front of its group's
  // chain, so that every chain lists its rows in increasing order and every
  // group's first row is its smallest.
  for (int row = rows - 1; row >= 0; --row) {
    const auto at = static_cast<std::size_t>(row);
    checkInterruptEvery(at);
    if (at >= kSlotLookAhead) prefetchSlot(hashes[at - kSlotLookAhead]);
    if (at >= kCellLookAhead) prefetchFirstCell(hashes[at - kCellLookAhead]);
    const std::uint64_t fingerprint = fingerprintOf(keys, row, hashes[at]);
    Slot& slot = slots[find(keys, row, hashes[at], fingerprint)];
    if (slot.first < 0) {
      slot = Slot{fingerprint, row, 1};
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
  if (slot.first < 0 || slot.fingerprint != longKeyFingerprint(hash) || columns.empty()) return;
  const Attribute& column = *columns.front();
  if (slot.first < column.getSize()) column.prefetchCell(slot.first);
}

std::size_t GroupIndex::find(const std::vector<KeyColumn>& probe, int row, std::uint64_t hash,
                             std::uint64_t fingerprint) const {
  // At most three quarters of the slots hold groups, so the probe always
  // reaches a free one.
  const std::size_t mask = slots.size() - 1;
  std::size_t position = hash & mask;
  while (slots[position].first >= 0) {
    const Slot& slot = slots[position];
    if (slot.fingerprint == fingerprint &&
        (isExact(fingerprint) || keysEqual(keys, slot.first, probe, row))) {
      break;
    }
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

std::vector<int> GroupIndex::groupOfEachRow() const {
  std::vector<int> group(next.size(), -1);
  const std::vector<int> firsts = firstRowOfEachGroup();
  for (std::size_t number = 0; number < firsts.size(); ++number) {
    group[static_cast<std::size_t>(firsts[number])] = static_cast<int>(number);
  }
  for (const Slot& slot : slots) {
    if (slot.first < 0) continue;
    const int number = group[static_cast<std::size_t>(slot.first)];
    for (int row = next[static_cast<std::size_t>(slot.first)]; row >= 0;
         row = next[static_cast<std::size_t>(row)]) {
      group[static_cast<std::size_t>(row)] = number;
    }
  }
  return group;
}

template <typename Visit>
void GroupIndex::forEachProbe(const std::vector<KeyColumn>& probeKeys,
                              const std::vector<std::uint64_t>& probeHashes, bool nullsMatchNothing,
                              Visit visit) const {
  for (std::size_t row = 0; row < probeHashes.size(); ++row) {
    checkInterruptEvery(row);
    if (row + kSlotLookAhead < probeHashes.size()) {
      prefetchSlot(probeHashes[row + kSlotLookAhead]);
    }
    if (row + kCellLookAhead < probeHashes.size()) {
      prefetchFirstCell(probeHashes[row + kCellLookAhead]);
    }
    const int probeRow = static_cast<int>(row);
    if (nullsMatchNothing && hasNull(probeKeys, probeRow)) continue;
    const std::uint64_t hash = probeHashes[row];
    visit(row, slots[find(probeKeys, probeRow, hash, fingerprintOf(probeKeys, probeRow, hash))]);
  }
}

std::vector<int> GroupIndex::firstMatchOfEachRow(const std::vector<const Attribute*>& probe,
                                                 int rows) const {
  std::vector<int> firstMatch(static_cast<std::size_t>(rows > 0 ? rows : 0), -1);
  if (probe.size() != columns.size()) return firstMatch;
  const std::vector<KeyColumn> probeKeys = keyColumnsOf(probe, true);
  const std::vector<std::uint64_t> probeHashes = hashRows(probeKeys, rows);
  forEachProbe(probeKeys, probeHashes, false,
               [&](std::size_t row, const Slot& slot) { firstMatch[row] = slot.first; });
  return firstMatch;
}

bool GroupIndex::matchRows(const std::vector<const Attribute*>& probe, int rows,
                           std::vector<int>& probeRows, std::vector<int>& indexedRows) const {
  probeRows.clear();
  indexedRows.clear();
  if (probe.size() != columns.size()) return true;
  const std::vector<KeyColumn> probeKeys = keyColumnsOf(probe, true);
  const std::vector<std::uint64_t> probeHashes = hashRows(probeKeys, rows);
  // First the group of every probe row, and how many pairs there are in
  // all; the pairs are then laid out at once.
  std::vector<int> firstMatch(probeHashes.size(), -1);
  std::vector<int> matchCount(probeHashes.size(), 0);
  long long pairs = 0;
  // A NULL matches nothing.
  forEachProbe(probeKeys, probeHashes, true, [&](std::size_t row, const Slot& slot) {
    firstMatch[row] = slot.first;
    matchCount[row] = slot.size;
    pairs += slot.size;
  });
  if (pairs > INT_MAX) return false;
  probeRows.resize(static_cast<std::size_t>(pairs));
  indexedRows.resize(static_cast<std::size_t>(pairs));
  // A group of one row needs no walk along its chain.
  std::size_t pair = 0;
  for (std::size_t row = 0; row < firstMatch.size(); ++row) {
    checkInterruptEvery(row);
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
