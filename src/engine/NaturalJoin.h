// The natural join behind DBEngine's naturalJoin, for callers that want a
// refusal as a value rather than a printed message.
#pragma once

#include <optional>

#include "storage/Relation.h"

namespace minidb {

// The natural join of `left` and `right`, under the left's name: the
// attributes of `left`, then those of `right` whose names `left` lacks;
// for each tuple of `left`, in order, each tuple of `right` that agrees with
// it on every attribute named alike, in order. Attributes are matched by
// name (the first of a name on each side), cells compared as text, and a
// shared attribute keeps the left's type and key flag. With no name in
// common it is the product. Cost: expected time in proportion to the cells
// of both inputs plus those of the result. std::nullopt when the join would
// hold more than 2147483647 tuples.
std::optional<Relation> joinRelations(const Relation& left, const Relation& right);

}  // namespace minidb
