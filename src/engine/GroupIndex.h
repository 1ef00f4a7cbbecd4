// The rows of a relation grouped by their cells in some of its columns, the
// key columns: rows whose cells are equal in every key column form one group.
// Groups are found by hashing the key cells in place, so building the index
// and each lookup take expected time in proportion to the cells they hash,
// and no cell is ever copied. This is what the natural join matches tuples
// by, and what duplicate elimination groups them by.
//
// Cells are compared exactly, as text, in whatever encoding they are held
// (engine/KeyColumn.h); missing cells read as empty, as everywhere in the
// algebra (engine/TupleRows.h). A NULL groups with NULL, but matches no probe
// row: a probe row with a NULL in its key has no pairs. With no key column
// at all, every row belongs to one group.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/KeyColumn.h"
#include "storage/Attribute.h"

namespace minidb {

class GroupIndex {
 public:
  // Groups rows 0 .. rows - 1 of the key columns `columns`, which must
  // outlive the index and stay unchanged while it is used. The index starts
  // with room for `expectedGroups` groups and grows as it needs to: a good
  // guess saves the growing, a small one keeps a few groups among many rows
  // in little memory.
  GroupIndex(std::vector<const Attribute*> columns, int rows, int expectedGroups = 0);
  GroupIndex(const GroupIndex&) = delete;
  GroupIndex& operator=(const GroupIndex&) = delete;

  // The first row of each group, in increasing order.
  std::vector<int> firstRowOfEachGroup() const;

  // For each indexed row, the number of its group, groups numbered 0, 1, ...
  // in the order of their first rows.
  std::vector<int> groupOfEachRow() const;

  // For each row 0 .. rows - 1 of `probe` (probe column k standing for key
  // column k), the first indexed row equal to it on the key, or -1 when
  // there is none. Here a NULL equals a NULL, as in whole tuples.
  std::vector<int> firstMatchOfEachRow(const std::vector<const Attribute*>& probe, int rows) const;

  // Every pair of a row of `probe` and an indexed row equal to it on the key:
  // probe column k stands for key column k. The pairs come in order of the
  // probe rows 0 .. rows - 1, and for each of them in order of the indexed
  // rows; probeRows[i] and indexedRows[i] form pair i. False, with both lists
  // empty, when there would be more than 2147483647 pairs.
  bool matchRows(const std::vector<const Attribute*>& probe, int rows, std::vector<int>& probeRows,
                 std::vector<int>& indexedRows) const;

 private:
  // A group: its key's fingerprint, checked before any cell is compared
  // (and, for a short key, instead); the group's first row, where its chain
  // of rows (next) starts; its row count.
  struct Slot {
    std::uint64_t fingerprint = 0;
    int first = -1;  // -1: free
    int size = 0;
  };

  // The position of the group whose key equals row `row` of `probe`, or of
  // the free slot where that group would go; `hash` and `fingerprint` are
  // the row's.
  std::size_t find(const std::vector<KeyColumn>& probe, int row, std::uint64_t hash,
                   std::uint64_t fingerprint) const;
  // Looks up each probe row in turn, asking for what the lookups ahead will
  // read, and hands `visit` the row and its group's slot (a free slot where
  // none matches). With `nullsMatchNothing`, a row holding a NULL in its key
  // is passed over.
  template <typename Visit>
  void forEachProbe(const std::vector<KeyColumn>& probeKeys,
                    const std::vector<std::uint64_t>& probeHashes, bool nullsMatchNothing,
                    Visit visit) const;
  // Doubles the slots once three quarters of them hold groups.
  void growIfCrowded();
  // Asks the processor early for what a lookup of a row hashed `hash` will
  // read, in two steps: the row's slot, from `slotDistance` rows ahead; and
  // the first key cell of the group found there, from nearer, once the slot
  // has come in. Rows land on scattered slots and groups on scattered rows,
  // so asking early lets the cache misses overlap.
  void prefetchSlot(std::uint64_t hash) const;
  void prefetchFirstCell(std::uint64_t hash) const;

  std::vector<const Attribute*> columns;
  std::vector<KeyColumn> keys;
  std::vector<std::uint64_t> hashes;
  // For each row, the next row of its group, or -1 after the last.
  std::vector<int> next;
  // Open addressing with linear probing; at most three quarters of the slots
  // hold groups.
  std::vector<Slot> slots;
  std::size_t groups = 0;
};

}  // namespace minidb
