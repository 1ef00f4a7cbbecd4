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

// The hash of every tuple of `relation`, in row order. Equal tuples have equal
// hashes. The cells are read column by column, in storage order.
std::vector<std::uint64_t> hashTuples(const Relation& relation);

class TupleIndex {
 public:
  // An empty index over the tuples of `relation`, which must outlive the
  // index and stay unchanged while it is used. Hashes every tuple once.
  explicit TupleIndex(const Relation& relation);
  TupleIndex(const TupleIndex&) = delete;
  TupleIndex& operator=(const TupleIndex&) = delete;

  // hashTuples of the indexed relation.
  const std::vector<std::uint64_t>& tupleHashes() const { return hashes; }

  // Adds every tuple of the indexed relation, equal ones once.
  void insertAll();

  // Adds tuple `row` of the indexed relation unless an equal tuple is there
  // already. True when it was added; false for an equal tuple or a row
  // outside the relation.
  bool insert(int row);

  // Whether the index holds a tuple equal to tuple `row` of `other`, whose
  // hash (from hashTuples) is `hash`.
  bool contains(const Relation& other, int row, std::uint64_t hash) const;

  // Asks the processor for the slot where a tuple hashed `hash` is looked
  // for, some steps before insert or contains reads it: tuples land on
  // scattered slots, and asking early lets the cache misses overlap.
  void prefetch(std::uint64_t hash) const;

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
  std::vector<std::uint64_t> hashes;
  // Open addressing with linear probing; at least half the slots stay free,
  // since the size is fixed at twice the relation's tuple count or more.
  std::vector<Slot> slots;
  std::uint64_t mask;
};

// How many tuples ahead of a probe its slot is asked for (TupleIndex::prefetch).
inline constexpr std::size_t kProbeDistance = 16;

}  // namespace minidb
