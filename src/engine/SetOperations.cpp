// Union, difference and intersection of union-compatible relations. Tuples
// are matched through hash indexes over row numbers (engine/TupleIndex.h), so
// each operation takes expected time linear in the two relations' cells.
#include "engine/DBEngine.h"

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <utility>
#include <vector>

#include "engine/TupleIndex.h"
#include "engine/TupleRows.h"

namespace minidb {

namespace {

constexpr const char* kUnionRefused =
    "Failure to union: the relations are not union-compatible.\nreturning the first relation.\n";
constexpr const char* kDifferenceRefused =
    "Failure to difference: the relations are not union-compatible.\n"
    "returning the first relation.\n";
constexpr const char* kIntersectionRefused =
    "Failure to intersect: the relations are not union-compatible.\n"
    "returning the first relation.\n";

// The same attribute names in the same order; types and key flags may differ.
bool unionCompatible(const Relation& first, const Relation& second) {
  return first.getAttributeNames() == second.getAttributeNames();
}

// The rows of `first`, in order, whose tuple equals some tuple of `second`
// (when `wanted`) or none of them (otherwise).
std::vector<int> rowsFoundIn(const Relation& first, const Relation& second, bool wanted) {
  TupleIndex index(second);
  index.insertAll();
  const std::vector<std::uint64_t> hashes = hashTuples(first);
  std::vector<int> rows;
  for (std::size_t row = 0; row < hashes.size(); ++row) {
    if (row + kProbeDistance < hashes.size()) index.prefetch(hashes[row + kProbeDistance]);
    if (index.contains(first, static_cast<int>(row), hashes[row]) == wanted) {
      rows.push_back(static_cast<int>(row));
    }
  }
  return rows;
}

}  // namespace

Relation DBEngine::setUnion(Relation first, Relation second) const {
  if (!unionCompatible(first, second)) {
    std::cout << kUnionRefused;
    return first;
  }
  // A tuple of the second relation joins when it equals no tuple of the first
  // and is the first of its kind in the second: exactly the tuples that equal
  // nothing before them.
  TupleIndex inFirst(first);
  inFirst.insertAll();
  TupleIndex seenInSecond(second);
  const std::vector<std::uint64_t>& hashes = seenInSecond.tupleHashes();
  std::vector<int> added;
  for (std::size_t row = 0; row < hashes.size(); ++row) {
    if (row + kProbeDistance < hashes.size()) {
      inFirst.prefetch(hashes[row + kProbeDistance]);
      seenInSecond.prefetch(hashes[row + kProbeDistance]);
    }
    const int tuple = static_cast<int>(row);
    if (!inFirst.contains(second, tuple, hashes[row]) && seenInSecond.insert(tuple)) {
      added.push_back(tuple);
    }
  }
  if (added.empty() && isWellFormed(first)) return first;

  std::vector<Attribute> columns = emptyColumnsLike(first);
  reserveRows(columns, static_cast<std::size_t>(first.getTupleCount()) + added.size());
  appendAllRows(columns, first);
  appendRows(columns, second, added);
  return Relation(first.getTableName(), std::move(columns));
}

Relation DBEngine::setDifference(Relation first, Relation second) const {
  if (!unionCompatible(first, second)) {
    std::cout << kDifferenceRefused;
    return first;
  }
  return pickRows(first.getTableName(), first, rowsFoundIn(first, second, false));
}

Relation DBEngine::setIntersection(Relation first, Relation second) const {
  if (!unionCompatible(first, second)) {
    std::cout << kIntersectionRefused;
    return first;
  }
  return pickRows(first.getTableName(), first, rowsFoundIn(first, second, true));
}

}  // namespace minidb
