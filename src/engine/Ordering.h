// ORDER and LIMIT: a relation's tuples sorted on some of its attributes, and
// its first n tuples. Both print nothing and give their result, as the
// algebra does (engine/Algebra.h); the caller has checked the names and says
// for each sort attribute how its cells compare (engine/CellKind.h).
//
// The sort is stable and compares cells where they are: numbers read once
// per cell, text in place, a dictionary-coded column by the rank of each
// code; no tuple is copied to compare it. Kept to its first n tuples, the
// sort keeps only those while it runs (a partial sort), in time
// n log n + tuples log n rather than tuples log tuples.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Algebra.h"
#include "engine/CellKind.h"
#include "storage/Relation.h"

namespace minidb {

struct SortColumn {
  int column = 0;
  CellKind kind = CellKind::kText;
  bool descending = false;
};

// All tuples of `relation`, sorted on `key`, most significant first: numbers
// as numbers, text by bytes, a missing cell after every value ascending and
// before every value descending; equal tuples on the key keep their order.
// With `limit` 0 or more, only the first `limit` of them. Never refused.
AlgebraResult orderedBy(const Relation& relation, const std::vector<SortColumn>& key,
                        std::int64_t limit = -1);

// The first `limit` tuples of `relation` (all of them when it has fewer),
// sharing its columns where it keeps them whole. Never refused.
AlgebraResult firstTuples(const Relation& relation, std::int64_t limit);

}  // namespace minidb
