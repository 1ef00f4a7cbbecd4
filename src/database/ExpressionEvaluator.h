// Evaluating relation expressions (grammar/Expression.h) against the
// relations of a catalog, with the set semantics of the language: every
// result is a set of tuples, and its tuples stand in the defined order (the
// left operand's order; for each left tuple the right's matching tuples in
// their order; UNION appends the right's new tuples).
//
// Types are the attributes' type texts, "INTEGER", "REAL" and "VARCHAR(n)"; VARCHAR
// attributes of any sizes are of one type. Operands must fit together:
// UNION, DIFFERENCE and INTERSECT want the same number of attributes with
// the same types in order and keep the left's names; PRODUCT wants no name
// on both sides; JOIN's shared attributes must agree in type; RENAME wants
// one new name per attribute; SELECT follows the rules of a WHERE clause
// (database/RowCondition.h). A UNION attribute, and a JOIN's shared one,
// made of two VARCHARs takes the larger size; the other operations keep the
// left's types. GROUP's aggregates read number attributes for SUM and AVG;
// the outer joins, SEMIJOIN and ANTIJOIN want their shared attributes to
// agree in type as JOIN does; DIVIDE wants every attribute of its right
// among the left's, of one type, and one more on the left. A SELECT over a
// PRODUCT that equates an attribute of each side runs as a hashed join, and
// one whose condition reads one side of a JOIN or PRODUCT runs on that side
// first: the result is the written expression's, errors included. Results
// carry no key flags: their key is all attributes.
//
// A result shares its columns with the catalog's relations wherever the
// operation leaves a column as it is, so that a projection copies no cell
// and a chain of operations copies each cell at most once. The catalog's
// relations are taken to be sets, as the database keeps them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/DBEngine.h"
#include "grammar/Expression.h"
#include "grammar/Statement.h"
#include "storage/Relation.h"

namespace minidb {

// The relation named `name`, or nullptr when there is none.
using RelationLookup = std::function<const Relation*(const std::string& name)>;

// The value of `expression`, its relations looked up with `lookup`, under
// the name of its first relation. Nothing, with `error` saying what went
// wrong and where in the user's words (`no relation named dogs`, `UNION at
// token 2 needs relations of the same shape: animals has 3 attributes,
// owners 2`), when a relation is unknown or an operation refuses its
// operands.
std::optional<Relation> evaluateExpression(const Expression& expression,
                                           const RelationLookup& lookup, std::string& error);

// Reads the expression `tokens` (a statement's tokens before its ";") and
// evaluates it against the catalog of `engine`; errors as parseExpression
// and the above give them.
std::optional<Relation> evaluateExpression(const std::vector<Token>& tokens, const DBEngine& engine,
                                           std::string& error);

// Whether `left` and `right` have the same number of attributes with the
// same types in order, as UNION, DIFFERENCE, INTERSECT and INSERT ...
// RELATION want. When not, `error` is `WHAT needs relations of the same
// shape: ...`, naming the relations and the first attribute that differs.
bool haveSameShape(const Relation& left, const Relation& right, const std::string& what,
                   std::string& error);

}  // namespace minidb
