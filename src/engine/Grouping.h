// GROUP: the tuples of a relation gathered into groups by their cells in
// some of its attributes, and each group summed up by aggregates (a count, a
// sum, an average, a least or greatest value). The grouping prints nothing
// and gives its result or the reason it refuses, as the algebra does
// (engine/Algebra.h); the caller has checked names and types, and says for
// each aggregated column how its cells are read (engine/CellKind.h).
//
// Groups are found by hashing, or straight from the codes of a
// dictionary-coded column, so the cost grows with the cells read plus the
// groups made; each aggregated column is read once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Algebra.h"
#include "engine/CellKind.h"
#include "storage/Relation.h"

namespace minidb {

enum class Summary {
  kCount,        // the tuples of the group
  kCountValues,  // the tuples whose cell is not missing
  kSum,          // of the cells not missing; missing when there are none
  kAverage,      // REAL: the sum divided by their count; missing when none
  kMinimum,      // the least / greatest cell not missing; missing when none
  kMaximum,
};

// One result attribute of a grouping: what it sums up, and from where.
struct SummaryColumn {
  Summary summary = Summary::kCount;
  // The attribute summed up, by position; not read by kCount.
  int column = -1;
  // How its cells are read: kSum and kAverage want a number kind.
  CellKind kind = CellKind::kText;
  // The result attribute's name and type text.
  std::string name;
  std::string type;
};

// The attributes at `groupColumns`, in that order, then one per summary.
// One tuple per distinct combination of the grouping cells, in the order of
// each group's first tuple; with no grouping column exactly one tuple, even
// for an empty relation. INTEGER sums are checked: one beyond 64 bits, or a
// REAL sum beyond the double range, refuses (kSumOutOfRange, `part` the
// summary's position). An INTEGER average is the exact sum, kept in 128
// bits, divided by the count, rounded once. Named as `relation`.
AlgebraResult groupedBy(const Relation& relation, const std::vector<int>& groupColumns,
                        const std::vector<SummaryColumn>& summaries);

// A 128-bit integer, wide enough for any sum of 2^31 INTEGERs.
__extension__ typedef __int128 WideSum;
__extension__ typedef unsigned __int128 WideMagnitude;

// The double nearest to sum / count, count > 0, rounded once.
double exactQuotient(WideSum sum, std::int64_t count);

}  // namespace minidb
