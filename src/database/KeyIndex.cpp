#include "database/KeyIndex.h"

#include <algorithm>
#include <utility>

#include "types/Interruption.h"

namespace minidb {

namespace {

// The smallest power of two that is at least twice `rows`, and at least 8.
std::size_t slotCountFor(std::size_t rows) {
  std::size_t count = 8;
  while (count < 2 * rows) count *= 2;
  return count;
}

// How many rows ahead of the one being added its slot is asked for: rows
// land on scattered slots, and asking early lets the cache misses overlap.
constexpr std::size_t kProbeDistance = 16;

// The position of the zero bit of `word` that has `rank` zero bits below it.
int zeroBitAt(std::uint64_t word, int rank) {
  for (int position = 0; position < 64; ++position) {
    if (((word >> position) & 1) == 0 && rank-- == 0) return position;
  }
  return 63;
}

}  // namespace

KeyIndex::KeyIndex(std::vector<int> keyColumns) : key(std::move(keyColumns)) {}

std::vector<KeyColumn> KeyIndex::keysOf(const Relation& relation, bool manyRows) const {
  std::vector<const Attribute*> columns;
  columns.reserve(key.size());
  for (const int column : key) {
    columns.push_back(&relation.attributeList()[static_cast<std::size_t>(column)]);
  }
  return keyColumnsOf(columns, manyRows);
}

std::uint64_t KeyIndex::hashRow(const Relation& relation, int row) const {
  std::uint64_t hash = 0;
  for (const int column : key) {
    const KeyColumn cells(relation.attributeList()[static_cast<std::size_t>(column)], false);
    hash = mixCellHash(hash, cells.numberOrTextHashAt(row));
  }
  return hash;
}

int KeyIndex::findRowLike(const std::vector<KeyColumn>& keys, std::uint64_t hash, int row) const {
  if (slots.empty()) return -1;
  const std::size_t mask = slots.size() - 1;
  const std::uint32_t tag = tagOf(hash);
  for (std::size_t position = hash & mask; slots[position].number != kFree;
       position = (position + 1) & mask) {
    const Slot& slot = slots[position];
    if (slot.number < 0 || slot.tag != tag || isRemoved(slot.number)) continue;
    const int found = rowOf(slot.number);
    bool equal = true;
    for (std::size_t i = 0; i < keys.size() && equal; ++i) {
      equal = keys[i].sameCell(found, keys[i], row);
    }
    if (equal) return found;
  }
  return -1;
}

void KeyIndex::rehash(const Relation& relation, std::size_t slotCount) {
  const auto rows = static_cast<std::size_t>(relation.getTupleCount());
  // The hashes first, column by column, so that each column is read in
  // storage order; then the slots, each asked for some rows ahead.
  std::vector<std::uint64_t> hashes(rows, 0);
  for (const KeyColumn& cells : keysOf(relation, true)) cells.mixNumberOrTextInto(hashes);
  std::vector<Slot> fresh(slotCount);
  slots.swap(fresh);
  live = 0;
  used = 0;
  numbered = static_cast<int>(rows);
  std::vector<std::uint64_t>().swap(removedBits);
  std::vector<int>().swap(removedBefore);
  removedCount = 0;
  const std::size_t mask = slots.size() - 1;
  for (std::size_t row = 0; row < rows; ++row) {
    if (row + kProbeDistance < rows)
      __builtin_prefetch(&slots[hashes[row + kProbeDistance] & mask]);
    place(hashes[row], static_cast<int>(row));
  }
}

int KeyIndex::rebuild(const Relation& relation) {
  const int rows = relation.getTupleCount();
  clear();
  slots.assign(slotCountFor(static_cast<std::size_t>(rows)), Slot{});
  const std::vector<KeyColumn> keys = keysOf(relation, true);
  for (int row = 0; row < rows; ++row) {
    checkInterruptEvery(static_cast<std::size_t>(row));
    std::uint64_t hash = 0;
    for (const KeyColumn& cells : keys) hash = mixCellHash(hash, cells.numberOrTextHashAt(row));
    if (findRowLike(keys, hash, row) >= 0) return row;
    insert(hash, row);
  }
  return -1;
}

void KeyIndex::reserve(const Relation& relation, int added) {
  const auto more = static_cast<std::size_t>(std::max(added, 0));
  if (!slots.empty() && 2 * (used + more) <= slots.size()) return;
  // Erased marks and removed rows' numbers are dropped by the rehash, so the
  // room is counted for the rows alone.
  rehash(relation, slotCountFor(live + more));
}

void KeyIndex::place(std::uint64_t hash, int number) {
  const std::size_t mask = slots.size() - 1;
  std::size_t position = hash & mask;
  while (slots[position].number >= 0) position = (position + 1) & mask;
  if (slots[position].number == kFree) ++used;
  slots[position] = Slot{tagOf(hash), number};
  ++live;
}

void KeyIndex::insert(std::uint64_t hash, int row) {
  // The appended row follows every numbered one.
  (void)row;
  place(hash, numbered++);
}

int KeyIndex::erase(const Relation& relation, int row) {
  if (slots.empty()) return -1;
  const std::size_t mask = slots.size() - 1;
  for (std::size_t position = hashRow(relation, row) & mask; slots[position].number != kFree;
       position = (position + 1) & mask) {
    Slot& slot = slots[position];
    if (slot.number < 0 || isRemoved(slot.number) || rowOf(slot.number) != row) continue;
    const int number = slot.number;
    slot.number = kErased;
    --live;
    return number;
  }
  return -1;
}

void KeyIndex::reinsert(std::uint64_t hash, int number) {
  if (number >= 0) place(hash, number);
}

void KeyIndex::prepareRemoval() {
  const auto blocks = (static_cast<std::size_t>(numbered) + 63) / 64;
  removedBits.resize(blocks, 0);
  removedBefore.resize(blocks, removedCount);
}

void KeyIndex::removeRows(const std::vector<int>& rows) {
  if (rows.empty()) return;
  // Rows are found among the numbers block by block: a block's kept
  // numbers are the next rows in order.
  std::size_t next = 0;
  int row = 0;
  int removed = 0;
  for (std::size_t block = 0; block < removedBits.size() && next < rows.size(); ++block) {
    const std::uint64_t word = removedBits[block];
    const int numbers = std::min(64, numbered - static_cast<int>(block) * 64);
    const std::uint64_t inUse =
        numbers == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << numbers) - 1;
    const int kept = numbers - bitsSet(word & inUse);
    while (next < rows.size() && rows[next] < row + kept) {
      removedBits[block] |= std::uint64_t{1} << zeroBitAt(word, rows[next] - row);
      ++next;
      ++removed;
    }
    row += kept;
  }
  removedCount += removed;
  live -= static_cast<std::size_t>(removed);
  int count = 0;
  for (std::size_t block = 0; block < removedBits.size(); ++block) {
    removedBefore[block] = count;
    count += bitsSet(removedBits[block]);
  }
}

void KeyIndex::clear() {
  std::vector<Slot>().swap(slots);
  live = 0;
  used = 0;
  numbered = 0;
  std::vector<std::uint64_t>().swap(removedBits);
  std::vector<int>().swap(removedBefore);
  removedCount = 0;
}

}  // namespace minidb
