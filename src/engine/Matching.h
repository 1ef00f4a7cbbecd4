// The joins that keep what matches nothing, the semijoins, division, and the
// equijoin on chosen attributes. Each prints nothing and gives its result or
// the reason it refuses, as the algebra does (engine/Algebra.h); the caller
// has checked names and types. Tuples are matched by hashing their cells in
// place (engine/GroupIndex.h): each input is read a bounded number of
// times, and the cost grows with the inputs plus the output.
//
// Matching compares cells exactly, and a missing cell (NULL) matches
// nothing; division compares whole tuples, where missing equals missing.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Algebra.h"
#include "storage/Attribute.h"
#include "storage/Relation.h"

namespace minidb {

// Which unmatched tuples an outer join keeps, padded with missing cells.
enum class OuterSide { kLeft, kRight, kBoth };

// The natural join (naturalJoinOf's attributes and tuples), and: for
// kLeft and kBoth, each left tuple that matches none in its place, missing
// cells in the right's others; for kRight and kBoth, then each right tuple
// that matched none, in the right's order, its shared cells in the left's
// places and missing cells in the left's others. A tuple that comes out
// equal to one before it is left out. Refused (kTooManyTuples) beyond
// 2147483647 tuples.
AlgebraResult outerJoinOf(const Relation& left, const Relation& right, OuterSide side);

// The tuples of `left`, in order, that match at least one tuple of `right`
// (`matching` true) or none (false) on the attributes named alike; with
// none in common, all of them or none as `right` has tuples or not.
AlgebraResult semijoinOf(const Relation& left, const Relation& right, bool matching);

// r DIVIDE s: r's attributes that s lacks, in r's order; one tuple t over
// them for each t such that t with every tuple of s is a tuple of r, in the
// order of t's first appearance in r (when s is empty, every t of r). Every
// attribute of s must be one of r's and r must have another; `dividend` and
// `divisor` are sets.
AlgebraResult quotientOf(const Relation& dividend, const Relation& divisor);

// The product of `left` and `right` (productOf's attributes and tuple
// order) cut to the pairs whose cells at leftKey[k] equal those at
// rightKey[k] for every k, found by hashing without building the product.
// The key columns stand for the operands' attributes in the comparison and
// may be columns of their own with one cell per tuple (numbers rewritten
// so that equal numbers have equal cells). Refused (kTooManyTuples) beyond
// 2147483647 tuples.
AlgebraResult equijoinOf(const Relation& left, const Relation& right,
                         const std::vector<const Attribute*>& leftKey,
                         const std::vector<const Attribute*>& rightKey);

// How many tuples the hashed joins of this thread have read or made so far:
// every tuple of both inputs once, and every tuple of the result. Tests
// bound a join's work by it.
std::uint64_t tuplesExaminedByJoins();

}  // namespace minidb
