// The relational algebra as values: each operation reads its operands, prints
// nothing, and gives either its result or the reason it refuses them.
// DBEngine's operations print their messages through these; the database's
// expressions call them directly.
//
// Operands are taken by reference and left as they are; a result is a new
// relation, registered nowhere, that shares its operands' columns wherever
// it keeps a column whole (cells are copied on write, storage/Attribute.h).
// A result keeps the name of its operand (the first of two). Missing cells
// read as empty, as everywhere in the algebra (engine/TupleRows.h).
//
// Each operation's cost is stated with it; none is quadratic in its inputs.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "storage/Relation.h"

namespace minidb {

// Why an operation refused its operands.
enum class Refusal {
  kNoSuchAttribute,     // the attribute to select on is not in the relation
  kNameCountsDiffer,    // a renaming with a different number of names
  kNotTheAttributes,    // a renaming whose old names are not the relation's
  kNotUnionCompatible,  // set operands whose attributes do not pair up
  kTooManyTuples,       // a result of more than 2147483647 tuples
  kSumOutOfRange,       // a sum beyond the range of its type
};

// An operation's outcome: its result, or why it has none. Made from either
// as it stands, so that an operation returns the one or the other.
struct AlgebraResult {
  AlgebraResult(Relation result) : relation(std::move(result)) {}
  AlgebraResult(Refusal reason) : refusal(reason) {}

  // Empty when the operation refused.
  std::optional<Relation> relation;
  // Why, when `relation` is empty.
  Refusal refusal = Refusal::kNoSuchAttribute;
  // Which part of the operation refused, where it has parts (an aggregate
  // of a grouping, by its position); -1 otherwise.
  int part = -1;
};

// How a set operation pairs the attributes of its two operands.
enum class Pairing {
  // The same attribute names in the same order; types and key flags may
  // differ (the engine's union compatibility).
  kByName,
  // The same number of attributes, paired by position whatever their names
  // (the caller has checked whatever else it requires of them).
  kByPosition,
};

// The tuples, in order, whose cell in the first attribute named
// `attributeName` equals `value` exactly. Refused (kNoSuchAttribute) when no
// attribute has that name. Time in proportion to the column scanned plus
// the cells copied.
AlgebraResult selectionOf(const Relation& relation, const std::string& attributeName,
                          const std::string& value);

// The attributes named in `attributeNames`, in the order of that list, a
// name taking every attribute that bears it and unknown names nothing; every
// tuple stays, duplicates too. Never refused. Shares the chosen columns.
AlgebraResult projectionOf(const Relation& relation,
                           const std::vector<std::string>& attributeNames);

// The attributes of `first` then those of `second`; for each tuple of
// `first`, in order, each tuple of `second`, in order, their concatenation.
// Refused (kTooManyTuples) beyond 2147483647 tuples. Time in proportion to
// the result's cells.
AlgebraResult productOf(const Relation& first, const Relation& second);

// Attribute i named newNames[i], cells, types and key flags as they are.
// Refused (kNameCountsDiffer) when the relation has another number of
// attributes.
AlgebraResult renamed(const Relation& relation, std::vector<std::string> newNames);

// The same, provided `oldNames` is exactly the relation's attribute names in
// order: refused with kNameCountsDiffer when the two lists differ in length,
// then with kNotTheAttributes when `oldNames` are not those names.
AlgebraResult renamed(const Relation& relation, const std::vector<std::string>& oldNames,
                      std::vector<std::string> newNames);

// The set operations keep the attributes of `first`. Refused
// (kNotUnionCompatible) when the attributes do not pair up as `pairing`
// says. Tuples are matched by hashing: expected time in proportion to the
// cells of both operands.
//
// Union: `first` followed by each tuple of `second` that equals no tuple
// before it. Difference: the tuples of `first`, in order and with
// duplicates, that equal no tuple of `second`. Intersection: those that
// equal some tuple of `second`.
AlgebraResult unionOf(const Relation& first, const Relation& second,
                      Pairing pairing = Pairing::kByName);
AlgebraResult differenceOf(const Relation& first, const Relation& second,
                           Pairing pairing = Pairing::kByName);
AlgebraResult intersectionOf(const Relation& first, const Relation& second,
                             Pairing pairing = Pairing::kByName);

// The natural join: the attributes of `left`, then those of `right` whose
// names `left` lacks; for each tuple of `left`, in order, each tuple of
// `right` that agrees with it on every attribute named alike, in order.
// Attributes are matched by name (the first of a name on each side), cells
// compared as text, and a shared attribute keeps the left's type and key
// flag. With no name in common it is the product. Refused (kTooManyTuples)
// beyond 2147483647 tuples. Expected time in proportion to the cells of both
// inputs plus those of the result.
AlgebraResult naturalJoinOf(const Relation& left, const Relation& right);

// The relation with each tuple kept only where no equal tuple stands before
// it, in order. Never refused. Expected time in proportion to its cells;
// the columns are shared when nothing is removed.
AlgebraResult withoutDuplicates(const Relation& relation);

}  // namespace minidb
