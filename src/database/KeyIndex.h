// The hash index on a relation's key: every tuple's row number, found by
// hashing the cells of its key attributes in place. Looking a key up, adding
// a row or removing one takes expected time in proportion to the key's
// cells, whatever the relation's size; no cell is copied.
//
// The index does not hold its relation: each call is handed it, and the
// index is right for it as long as the caller keeps the two in step (every
// row of the relation in the index exactly once, no two with equal keys).
// Keys are equal when their cells are equal, compared exactly; a cell is
// hashed and compared in its column's encoding (engine/KeyColumn.h), an
// integer as a number (numberOrTextHash), so that an integer key is read
// without its text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/CellHash.h"
#include "engine/KeyColumn.h"
#include "storage/Relation.h"

namespace minidb {

// A key cell handed to the index by value: its text, or NULL, which equals
// only a NULL cell.
struct KeyValue {
  std::string_view text;
  bool null = false;
};
inline KeyValue keyValueOf(std::string_view text) { return {text, false}; }
inline KeyValue keyValueOf(const KeyValue& value) { return value; }

class KeyIndex {
 public:
  // An empty index on the key made of the attributes at `keyColumns`, in
  // that order.
  explicit KeyIndex(std::vector<int> keyColumns);

  const std::vector<int>& keyColumns() const { return key; }

  // Makes the index hold every row of `relation`. The first row whose key
  // equals an earlier row's, or -1 when the keys are distinct; the index is
  // then complete only when -1 is returned. Interruptible
  // (types/Interruption.h), leaving the index incomplete.
  int rebuild(const Relation& relation);

  // The hash of the key whose cell for key attribute i (in keyColumns
  // order) is keyCell(i), a std::string_view, a string or a KeyValue.
  template <typename KeyCell>
  std::uint64_t hashKey(KeyCell keyCell) const;
  // The hash of the key of tuple `row` of `relation`.
  std::uint64_t hashRow(const Relation& relation, int row) const;

  // The row of `relation` whose key is the one keyCell gives (hashed to
  // `hash`), or -1.
  template <typename KeyCell>
  int find(const Relation& relation, std::uint64_t hash, KeyCell keyCell) const;

  // Asks the processor for the slot where a key hashed `hash` is looked
  // for, some time before find or insert reads it.
  void prefetch(std::uint64_t hash) const {
    if (!slots.empty()) __builtin_prefetch(&slots[hash & (slots.size() - 1)]);
  }

  // Makes room for `added` more rows, so that as many insert or reinsert
  // calls allocate nothing. May rehash every row of `relation`, which must be
  // in step.
  void reserve(const Relation& relation, int added);

  // Adds the relation's last row, `row`, just appended, whose key hashes to
  // `hash` and is in the index for no other row. Allocates nothing after a
  // reserve that made room for it.
  void insert(std::uint64_t hash, int row);

  // Takes `row` of `relation`, whose key must still be the one indexed, out
  // of the index until reinsert puts it back under its new key; returns the
  // number reinsert needs.
  int erase(const Relation& relation, int row);
  // Puts back a row taken out by erase, under a key that hashes to `hash`.
  void reinsert(std::uint64_t hash, int number);

  // Makes room for removeRows. Allocates; changes nothing the index finds.
  void prepareRemoval();
  // Drops `rows`, increasing rows of the relation as it was, which is about
  // to lose them; the index then finds every other row under its number
  // after the removal. Takes time in proportion to the removed rows and to
  // the relation's rows / 64, not to the index's slots, and allocates
  // nothing after prepareRemoval.
  void removeRows(const std::vector<int>& rows);

  // Forgets every row.
  void clear();

 private:
  static constexpr int kFree = -1;
  static constexpr int kErased = -2;

  // Slots hold row numbers as they were when the index was last rehashed,
  // and as rows were appended since. A deletion does not renumber every
  // slot: it marks the numbers of the rows it removed, and a number's row is
  // then the number less the marked numbers below it.
  //
  // Eight bytes, so that slots stay small in the cache: the hash's high
  // half, checked before any cell is compared, and the number.
  struct Slot {
    std::uint32_t tag = 0;
    int number = kFree;
  };

  static std::uint32_t tagOf(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }
  // Rehashes every row of `relation` into `slotCount` slots, numbered as
  // their rows.
  void rehash(const Relation& relation, std::size_t slotCount);
  void place(std::uint64_t hash, int number);
  // The row of the relation `keys` read whose key equals that of its row
  // `row` (hashed to `hash`), or -1.
  int findRowLike(const std::vector<KeyColumn>& keys, std::uint64_t hash, int row) const;
  std::vector<KeyColumn> keysOf(const Relation& relation, bool manyRows) const;

  bool isRemoved(int number) const;
  int rowOf(int number) const;

  std::vector<int> key;
  // Open addressing with linear probing. Numbers, erased marks and the
  // numbers of removed rows together never fill more than half the slots,
  // so every probe ends at a free one.
  std::vector<Slot> slots;
  std::size_t live = 0;  // slots holding a row that is there
  std::size_t used = 0;  // slots not free
  int numbered = 0;      // numbers given out since the last rehash
  // A bit per number, set for a removed row's; per 64 numbers the count of
  // removed ones before them. Empty while no row was removed.
  std::vector<std::uint64_t> removedBits;
  std::vector<int> removedBefore;
  int removedCount = 0;
};

// The number of bits set in `bits`, in a few arithmetic steps (without a
// compiler flag for the processor's own instruction, std::popcount is a
// call).
inline int bitsSet(std::uint64_t bits) {
  bits = bits - ((bits >> 1) & 0x5555555555555555ULL);
  bits = (bits & 0x3333333333333333ULL) + ((bits >> 2) & 0x3333333333333333ULL);
  bits = (bits + (bits >> 4)) & 0x0f0f0f0f0f0f0f0fULL;
  return static_cast<int>((bits * 0x0101010101010101ULL) >> 56);
}

template <typename KeyCell>
std::uint64_t KeyIndex::hashKey(KeyCell keyCell) const {
  std::uint64_t hash = 0;
  for (std::size_t i = 0; i < key.size(); ++i) {
    const KeyValue cell = keyValueOf(keyCell(i));
    hash = mixCellHash(hash, cell.null ? nullHash() : numberOrTextHash(cell.text));
  }
  return hash;
}

template <typename KeyCell>
int KeyIndex::find(const Relation& relation, std::uint64_t hash, KeyCell keyCell) const {
  if (slots.empty()) return -1;
  const std::vector<Attribute>& columns = relation.attributeList();
  const std::size_t mask = slots.size() - 1;
  const std::uint32_t tag = tagOf(hash);
  for (std::size_t position = hash & mask; slots[position].number != kFree;
       position = (position + 1) & mask) {
    const Slot& slot = slots[position];
    if (slot.number < 0 || slot.tag != tag || isRemoved(slot.number)) continue;
    const int row = rowOf(slot.number);
    bool equal = true;
    for (std::size_t i = 0; i < key.size() && equal; ++i) {
      const KeyValue cell = keyValueOf(keyCell(i));
      const KeyColumn column(columns[static_cast<std::size_t>(key[i])], false);
      equal = cell.null ? column.isNull(row) : column.holdsText(row, cell.text);
    }
    if (equal) return row;
  }
  return -1;
}

inline bool KeyIndex::isRemoved(int number) const {
  if (removedCount == 0) return false;
  const auto block = static_cast<std::size_t>(number) / 64;
  return block < removedBits.size() && ((removedBits[block] >> (number % 64)) & 1) != 0;
}

inline int KeyIndex::rowOf(int number) const {
  if (removedCount == 0) return number;
  const auto block = static_cast<std::size_t>(number) / 64;
  // Numbers given out after the last removal follow every removed one.
  if (block >= removedBits.size()) return number - removedCount;
  const std::uint64_t below = removedBits[block] & ((std::uint64_t{1} << (number % 64)) - 1);
  return number - removedBefore[block] - bitsSet(below);
}

}  // namespace minidb
