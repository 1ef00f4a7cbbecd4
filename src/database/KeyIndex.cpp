#include "database/KeyIndex.h"

#include <algorithm>
#include <utility>

namespace minidb {

namespace {

// The smallest power of two that is at least twice `rows`, and at least 8.
std::size_t slotCountFor(std::size_t rows) {
  std::size_t count = 8;
  while (count < 2 * rows) count *= 2;
  return count;
}

// The number of bits set in `bits`, in a few arithmetic steps: without a
// compiler flag for the processor's own instruction, std::popcount becomes
// a call, which made renumbering an index several times slower.
int bitsSet(std::uint64_t bits) {
  bits = bits - ((bits >> 1) & 0x5555555555555555ULL);
  bits = (bits & 0x3333333333333333ULL) + ((bits >> 2) & 0x3333333333333333ULL);
  bits = (bits + (bits >> 4)) & 0x0f0f0f0f0f0f0f0fULL;
  return static_cast<int>((bits * 0x0101010101010101ULL) >> 56);
}

// How many rows ahead of the one being added its slot is asked for: rows
// land on scattered slots, and asking early lets the cache misses overlap.
constexpr std::size_t kProbeDistance = 16;

}  // namespace

KeyIndex::KeyIndex(std::vector<int> keyColumns) : key(std::move(keyColumns)) {}

std::uint64_t KeyIndex::hashRow(const Relation& relation, int row) const {
  const std::vector<Attribute>& columns = relation.attributeList();
  return hashKey([&](std::size_t i) -> const std::string& {
    return cellAt(columns[static_cast<std::size_t>(key[i])], row);
  });
}

void KeyIndex::rehash(const Relation& relation, std::size_t slotCount) {
  const auto rows = static_cast<std::size_t>(relation.getTupleCount());
  // The hashes first, column by column, so that each column is read in
  // storage order; then the slots, each asked for some rows ahead.
  std::vector<std::uint64_t> hashes(rows, 0);
  for (int column : key) {
    const Attribute& attribute = relation.attributeList()[static_cast<std::size_t>(column)];
    for (std::size_t row = 0; row < rows; ++row) {
      hashes[row] = mix(hashes[row], cellAt(attribute, static_cast<int>(row)));
    }
  }
  std::vector<Slot> fresh(slotCount);
  slots.swap(fresh);
  live = 0;
  used = 0;
  const std::size_t mask = slots.size() - 1;
  for (std::size_t row = 0; row < rows; ++row) {
    if (row + kProbeDistance < rows)
      __builtin_prefetch(&slots[hashes[row + kProbeDistance] & mask]);
    insert(hashes[row], static_cast<int>(row));
  }
}

int KeyIndex::rebuild(const Relation& relation) {
  const int rows = relation.getTupleCount();
  slots.assign(slotCountFor(static_cast<std::size_t>(rows)), Slot{});
  live = 0;
  used = 0;
  for (int row = 0; row < rows; ++row) {
    const std::uint64_t hash = hashRow(relation, row);
    const std::vector<Attribute>& columns = relation.attributeList();
    const int existing = find(relation, hash, [&](std::size_t i) -> const std::string& {
      return cellAt(columns[static_cast<std::size_t>(key[i])], row);
    });
    if (existing >= 0) return row;
    insert(hash, row);
  }
  return -1;
}

void KeyIndex::reserve(const Relation& relation, int added) {
  const std::size_t needed = used + static_cast<std::size_t>(std::max(added, 0));
  if (!slots.empty() && 2 * needed <= slots.size()) return;
  // Removed marks are dropped by the rehash, so the room is counted for the
  // rows alone.
  rehash(relation, slotCountFor(live + static_cast<std::size_t>(std::max(added, 0))));
}

void KeyIndex::insert(std::uint64_t hash, int row) {
  const std::size_t mask = slots.size() - 1;
  std::size_t position = hash & mask;
  while (slots[position].row >= 0) position = (position + 1) & mask;
  if (slots[position].row == kFree) ++used;
  slots[position] = Slot{tagOf(hash), row};
  ++live;
}

void KeyIndex::erase(const Relation& relation, int row) {
  if (slots.empty()) return;
  const std::size_t mask = slots.size() - 1;
  for (std::size_t position = hashRow(relation, row) & mask; slots[position].row != kFree;
       position = (position + 1) & mask) {
    if (slots[position].row == row) {
      slots[position].row = kRemoved;
      --live;
      return;
    }
  }
}

KeyIndex::Removal::Removal(const std::vector<int>& removed, int rows)
    : bits((static_cast<std::size_t>(std::max(rows, 0)) + 63) / 64, 0), before(bits.size(), 0) {
  for (int row : removed) {
    if (row < 0 || row >= rows) continue;
    bits[static_cast<std::size_t>(row) / 64] |= std::uint64_t{1} << (row % 64);
  }
  int count = 0;
  for (std::size_t block = 0; block < bits.size(); ++block) {
    before[block] = count;
    count += bitsSet(bits[block]);
  }
}

bool KeyIndex::Removal::removes(int row) const {
  const auto block = static_cast<std::size_t>(row) / 64;
  return block >= bits.size() || ((bits[block] >> (row % 64)) & 1) != 0;
}

int KeyIndex::Removal::numberAfter(int row) const {
  const auto block = static_cast<std::size_t>(row) / 64;
  const std::uint64_t earlier = bits[block] & ((std::uint64_t{1} << (row % 64)) - 1);
  return row - before[block] - bitsSet(earlier);
}

void KeyIndex::remove(const Removal& removal) {
  for (Slot& slot : slots) {
    if (slot.row < 0) continue;
    if (removal.removes(slot.row)) {
      slot.row = kRemoved;
      --live;
    } else {
      slot.row = removal.numberAfter(slot.row);
    }
  }
}

void KeyIndex::clear() {
  std::vector<Slot>().swap(slots);
  live = 0;
  used = 0;
}

std::size_t KeyIndex::memoryBytes() const {
  return slots.capacity() * sizeof(Slot) + key.capacity() * sizeof(int);
}

}  // namespace minidb
