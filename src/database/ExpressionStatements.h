// Carrying out the statements built on relation expressions: SHOW expr,
// name <- expr and INSERT ... VALUES FROM RELATION expr. Each evaluates its
// expression (database/ExpressionEvaluator.h) against the catalog before it
// changes anything; a statement that changes the catalog then makes all the
// room its change needs before it makes the change, so that one that fails,
// for want of memory too, has changed nothing.
//
// Internal to the database layer.
#pragma once

#include <optional>
#include <string>

#include "database/Catalog.h"
#include "grammar/Statement.h"
#include "storage/Relation.h"

namespace minidb {

// Each returns false, with `error` set, when the statement is refused.

// SHOW expr ; - the expression's value into `shown`.
bool showExpression(const Catalog& catalog, const ShowStatement& statement,
                    std::optional<Relation>& shown, std::string& error);

// name <- expr ; - a new relation named `name` holding the expression's
// value, with its attributes' names and types and no key flags (its key is
// all attributes). Refused when the name is taken or invalid, or the
// expression is bad.
bool assign(Catalog& catalog, const AssignStatement& statement, std::string& error);

// INSERT INTO r VALUES FROM RELATION expr ; - appends every tuple of the
// expression's value to r, in order. Refused when r is unknown, the shapes
// differ (as for UNION), a value is longer than its attribute's VARCHAR size,
// or a tuple's key is already in r or is the key of another tuple of the
// value.
bool insertRelation(Catalog& catalog, const InsertRelationStatement& statement, std::string& error);

}  // namespace minidb
