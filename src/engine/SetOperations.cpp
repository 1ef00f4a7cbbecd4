// Union, difference and intersection of relations whose attributes pair up,
// and the engine's members that print their refusals. Tuples are matched
// through hash indexes over row numbers (engine/TupleIndex.h), so each
// operation takes expected time linear in the two relations' cells.
#include "engine/Algebra.h"

#include <cstddef>
#include <iostream>
#include <utility>
#include <vector>

#include "engine/DBEngine.h"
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

// Whether the attributes of `first` and `second` pair up as `pairing` says.
bool pairUp(const Relation& first, const Relation& second, Pairing pairing) {
  if (pairing == Pairing::kByPosition) {
    return first.attributeList().size() == second.attributeList().size();
  }
  return first.getAttributeNames() == second.getAttributeNames();
}

// The set operation's result, or `first` after `refused` is printed.
Relation printingRefusal(AlgebraResult result, const char* refused, Relation first) {
  if (result.relation) return std::move(*result.relation);
  std::cout << refused;
  return first;
}

}  // namespace

AlgebraResult unionOf(const Relation& first, const Relation& second, Pairing pairing) {
  if (!pairUp(first, second, pairing)) return Refusal::kNotUnionCompatible;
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

AlgebraResult differenceOf(const Relation& first, const Relation& second, Pairing pairing) {
  if (!pairUp(first, second, pairing)) return Refusal::kNotUnionCompatible;
  return pickRows(first.getTableName(), first, TupleIndex(second).rowsOf(first, false));
}

AlgebraResult intersectionOf(const Relation& first, const Relation& second, Pairing pairing) {
  if (!pairUp(first, second, pairing)) return Refusal::kNotUnionCompatible;
  return pickRows(first.getTableName(), first, TupleIndex(second).rowsOf(first, true));
}

Relation DBEngine::setUnion(Relation first, Relation second) const {
  AlgebraResult result = unionOf(first, second);
  return printingRefusal(std::move(result), kUnionRefused, std::move(first));
}

Relation DBEngine::setDifference(Relation first, Relation second) const {
  AlgebraResult result = differenceOf(first, second);
  return printingRefusal(std::move(result), kDifferenceRefused, std::move(first));
}

Relation DBEngine::setIntersection(Relation first, Relation second) const {
  AlgebraResult result = intersectionOf(first, second);
  return printingRefusal(std::move(result), kIntersectionRefused, std::move(first));
}

}  // namespace minidb
