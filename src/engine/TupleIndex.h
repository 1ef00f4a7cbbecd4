// A set of tuples of one relation, held as row numbers and found by hashing
// their cells in place: adding a tuple or asking for one takes expected time
// in proportion to its cells, and no tuple is ever copied.
//
// Two tuples are equal when they have the same number of cells and equal
// cells at every position, compared exactly. Missing cells read as empty, as
// everywhere in the algebra (engine/TupleRows.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "storage/Relation.h"

namespace minidb {

class TupleIndex {
 public:
  // An empty index over the tuples of `relation`, which must outlive the
  // index and stay unchanged while it is used.
  explicit TupleIndex(const Relation& relation);
  TupleIndex(const TupleIndex&) = delete;
  TupleIndex& operator=(const TupleIndex&) = delete;

  // Adds every tuple of the indexed relation, equal ones once.
  void insertAll();

  // Adds tuple `row` of the indexed relation unless an equal tuple is there
  // already. True when it was added; false for an equal tuple or a row
  // outside the relation.
  bool insert(int row);

  // Whether the index holds a tuple equal to tuple `row` of `other`.
  bool contains(const Relation& other, int row) const;

 private:
  // Eight bytes, so that the slots stay small in the cache: the hash's high
  // half, checked before any cell is compared, and the row number.
  struct Slot {
    std::uint32_t tag = 0;
    int row = -1;  // -1: free
  };

  // The position of the slot holding a tuple equal to tuple `row` of
  // `other`, or of the free slot where such a tuple would go.
  std::size_t find(const Relation& other, int row, std::uint64_t hash) const;

  const Relation& relation;
  // Open addressing with linear probing; at least half the slots stay free,
  // since the size is fixed at twice the relation's tuple count or more.
  std::vector<Slot> slots;
  std::uint64_t mask;
};

}  // namespace minidb
