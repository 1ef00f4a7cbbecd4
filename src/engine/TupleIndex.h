// A set of tuples of one relation, held as row numbers and found by hashing
// their cells in place: adding a tuple or asking for one takes expected time
// in proportion to its cells, and no tuple is ever copied.
//
// Two tuples are equal when they have the same number of cells and equal
// cells at every position, compared exactly (a NULL equals only a NULL).
// Missing cells read as empty, as everywhere in the algebra
// (engine/TupleRows.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/KeyColumn.h"
#include "storage/Relation.h"

namespace minidb {

class TupleIndex {
 public:
  // An index holding every tuple of `relation` once, equal ones as one.
  // `relation` must outlive the index and stay unchanged while it is used.
  explicit TupleIndex(const Relation& relation);
  TupleIndex(const TupleIndex&) = delete;
  TupleIndex& operator=(const TupleIndex&) = delete;

  // The rows of `other`, in order and with duplicates, whose tuple equals a
  // tuple of the index (`found` true) or none of them (`found` false).
  std::vector<int> rowsOf(const Relation& other, bool found) const;

  // The rows of `other`, in order, whose tuple equals no tuple of the index
  // and no tuple of `other` before it: the rows a union adds.
  std::vector<int> unseenRowsOf(const Relation& other) const;

  // The first row of the indexed relation whose tuple equals a tuple before
  // it, or -1 when all its tuples differ.
  int firstRepeatedRow() const { return firstRepeated; }

 private:
  // Eight bytes, so that the slots stay small in the cache: the hash's high
  // half, checked before any cell is compared, and the row number.
  struct Slot {
    std::uint32_t tag = 0;
    int row = -1;  // -1: free
  };

  // An empty index over `relation`; `insert` fills it.
  struct Empty {};
  TupleIndex(const Relation& relation, Empty);

  // Adds tuple `row` of the indexed relation unless an equal tuple is there
  // already. True when it was added.
  bool insert(int row);

  // Whether the index holds a tuple equal to tuple `row` of `other`, whose
  // hash is `hash`.
  // `otherKeys` reads the columns of `other`.
  bool contains(const Relation& other, const std::vector<KeyColumn>& otherKeys, int row,
                std::uint64_t hash) const;

  // Asks the processor for the slot where a tuple hashed `hash` is looked
  // for, some steps before insert or contains reads it: tuples land on
  // scattered slots, and asking early lets the cache misses overlap.
  void prefetch(std::uint64_t hash) const;

  // The position of the slot holding a tuple equal to tuple `row` of
  // `other`, or of the free slot where such a tuple would go.
  std::size_t find(const std::vector<KeyColumn>& other, int row, std::uint64_t hash) const;

  // Read the indexed relation's columns in place.
  std::vector<KeyColumn> keys;
  // The hash of every tuple of the indexed relation, in row order.
  std::vector<std::uint64_t> hashes;
  // Open addressing with linear probing; at least half the slots stay free,
  // since the size is fixed at twice the relation's tuple count or more.
  std::vector<Slot> slots;
  std::uint64_t mask;
  int firstRepeated = -1;
};

}  // namespace minidb
