// Conditions: what a WHERE clause (UPDATE, DELETE FROM) and an expression's
// SELECT hold, with one reader and one wording of each message, and the
// clause with the end of the statement that follows it.
//
// The strict reading reads the whole grammar of a condition (Statement.h)
// into a tree. The report reads a condition as it always has, leniently:
// comparisons of three tokens each, left operand, right operand, operator.
#pragma once

#include <vector>

#include "grammar/Statement.h"
#include "grammar/TokenCursor.h"

namespace minidb {

// How deep a condition may nest, parentheses and NOT counted alike. Reading
// and evaluating recurse once per level, so this bounds the stack that any
// line can ask for.
inline constexpr int kMaxConditionDepth = 200;

// The report's reading: comparison {comparison}, each comparison three
// tokens; stops before the closing ")", which it leaves in place. The
// comparisons go into `comparisons`. A list whose length is not a multiple
// of three takes its ")" as an operand and goes on to the end of the tokens:
// false when they run out.
bool readComparisons(TokenCursor& reader, std::vector<Comparison>& comparisons);

// The strict reading of a condition into `condition`; stops before the
// closing ")", which it leaves in place, or at the first refusal. False when
// the tokens run out (always after a refusal, since the statement's last
// token is its ";").
bool readConditionTree(TokenCursor& reader, Condition& condition);

// [WHERE ( condition )]. When the reader stands on "WHERE" followed by "(",
// consumes both and the condition up to the closing ")", which it leaves in
// place: strictly into `condition` on a strict cursor, as the report reads
// it otherwise. Anything else is no clause and is left alone (the strict
// reading refuses a "WHERE" without its "(").
//
// The statement's ";" lies ahead of any clause, so no token left where a
// clause may start, or none left inside one, means the statement ran out:
// false then.
bool readCondition(TokenCursor& reader, Condition& condition);

// The optional clause and the statement's end: after a clause its ")" and
// the ";", otherwise the ";", where a "WHERE" is expected as well. Rejects
// the statement when it runs out.
void readConditionToEnd(TokenCursor& reader, Condition& condition);

}  // namespace minidb
