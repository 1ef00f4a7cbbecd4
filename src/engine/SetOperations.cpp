// Union, difference and intersection of union-compatible relations. Tuples
// are matched through hash indexes over row numbers (engine/TupleIndex.h), so
// each operation takes expected time linear in the two relations' cells.
#include "engine/DBEngine.h"

#include <cstddef>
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

}  // namespace

Relation DBEngine::setUnion(Relation first, Relation second) const {
  if (!unionCompatible(first, second)) {
    std::cout << kUnionRefused;
    return first;
  }
  // A tuple of the second relation joins when it equals no tuple of the first
  // and is the first of its kind in the second: exactly the tuples that equal
  // nothing before them.
  const std::vector<int> added = TupleIndex(first).unseenRowsOf(second);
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
  return pickRows(first.getTableName(), first, TupleIndex(second).rowsOf(first, false));
}

Relation DBEngine::setIntersection(Relation first, Relation second) const {
  if (!unionCompatible(first, second)) {
    std::cout << kIntersectionRefused;
    return first;
  }
  return pickRows(first.getTableName(), first, TupleIndex(second).rowsOf(first, true));
}

}  // namespace minidb
