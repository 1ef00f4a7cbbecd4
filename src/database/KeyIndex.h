// The hash index on a relation's key: every tuple's row number, found by
// hashing the cells of its key attributes in place. Looking a key up, adding
// a row or removing one takes expected time in proportion to the key's
// cells, whatever the relation's size; no cell is copied.
//
// The index does not hold its relation: each call is handed it, and the
// index is right for it as long as the caller keeps the two in step (every
// row of the relation in the index exactly once, no two with equal keys).
// Keys are equal when their cells are equal, compared exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/TupleRows.h"
#include "storage/Relation.h"

namespace minidb {

class KeyIndex {
 public:
  // An empty index on the key made of the attributes at `keyColumns`, in
  // that order.
  explicit KeyIndex(std::vector<int> keyColumns);

  const std::vector<int>& keyColumns() const { return key; }

  // Makes the index hold every row of `relation`. The first row whose key
  // equals an earlier row's, or -1 when the keys are distinct; the index is
  // then complete only when -1 is returned.
  int rebuild(const Relation& relation);

  // The hash of the key whose cell for key attribute i (in keyColumns
  // order) is keyCell(i), a const std::string&.
  template <typename KeyCell>
  std::uint64_t hashKey(KeyCell keyCell) const;
  // The hash of the key of tuple `row` of `relation`.
  std::uint64_t hashRow(const Relation& relation, int row) const;

  // The row of `relation` whose key is the one keyCell gives (hashed to
  // `hash`), or -1.
  template <typename KeyCell>
  int find(const Relation& relation, std::uint64_t hash, KeyCell keyCell) const;

  // Makes room for `added` more rows, so that as many insert calls allocate
  // nothing. May rehash every row of `relation`, which must be in step.
  void reserve(const Relation& relation, int added);

  // Adds `row`, whose key hashes to `hash` and is in the index for no other
  // row. Allocates nothing after a reserve that made room for it.
  void insert(std::uint64_t hash, int row);

  // Removes `row` of `relation`, whose key must still be the one indexed.
  void erase(const Relation& relation, int row);

  // Which rows of a relation of `rows` tuples a deletion removes, kept so
  // that each row's number afterwards is found in a few steps from tables
  // small enough for the cache: a bit per row, and per 64 rows the count of
  // removed rows before them.
  class Removal {
   public:
    // The removal of `removed`, increasing rows below `rows`.
    Removal(const std::vector<int>& removed, int rows);
    bool removes(int row) const;
    // The number of a row that is kept, once the removed rows are gone.
    int numberAfter(int row) const;

   private:
    std::vector<std::uint64_t> bits;
    std::vector<int> before;
  };
  // Drops the rows that `removal` removes and renumbers the others.
  // Allocates nothing.
  void remove(const Removal& removal);

  // Forgets every row.
  void clear();

  // The bytes the index holds on the heap.
  std::size_t memoryBytes() const;

 private:
  static constexpr int kFree = -1;
  static constexpr int kRemoved = -2;

  // Eight bytes, so that slots stay small in the cache: the hash's high
  // half, checked before any cell is compared, and the row number.
  struct Slot {
    std::uint32_t tag = 0;
    int row = kFree;
  };

  static std::uint32_t tagOf(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }
  static std::uint64_t mix(std::uint64_t hash, std::string_view cell);
  // Rehashes every row of `relation` into `slotCount` slots.
  void rehash(const Relation& relation, std::size_t slotCount);

  std::vector<int> key;
  // Open addressing with linear probing. Rows and removed marks together
  // never fill more than half the slots, so every probe ends at a free one.
  std::vector<Slot> slots;
  std::size_t live = 0;  // slots holding a row
  std::size_t used = 0;  // slots holding a row or a removed mark
};

inline std::uint64_t KeyIndex::mix(std::uint64_t hash, std::string_view cell) {
  // The finaliser of splitmix64 spreads every bit of the combination, so
  // that the low bits used as a slot position are well spread.
  std::uint64_t value = hash ^ std::hash<std::string_view>{}(cell);
  value ^= value >> 30;
  value *= 0xbf58476d1ce4e5b9ULL;
  value ^= value >> 27;
  value *= 0x94d049bb133111ebULL;
  return (value ^ (value >> 31)) + 0x9e3779b97f4a7c15ULL;
}

template <typename KeyCell>
std::uint64_t KeyIndex::hashKey(KeyCell keyCell) const {
  std::uint64_t hash = 0;
  for (std::size_t i = 0; i < key.size(); ++i) hash = mix(hash, keyCell(i));
  return hash;
}

template <typename KeyCell>
int KeyIndex::find(const Relation& relation, std::uint64_t hash, KeyCell keyCell) const {
  if (slots.empty()) return -1;
  const std::vector<Attribute>& columns = relation.attributeList();
  const std::size_t mask = slots.size() - 1;
  const std::uint32_t tag = tagOf(hash);
  for (std::size_t position = hash & mask; slots[position].row != kFree;
       position = (position + 1) & mask) {
    const Slot& slot = slots[position];
    if (slot.row < 0 || slot.tag != tag) continue;
    bool equal = true;
    for (std::size_t i = 0; i < key.size() && equal; ++i) {
      equal = cellAt(columns[static_cast<std::size_t>(key[i])], slot.row) == keyCell(i);
    }
    if (equal) return slot.row;
  }
  return -1;
}

}  // namespace minidb
