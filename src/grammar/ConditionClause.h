// Conditions: the comparisons that a WHERE clause (UPDATE, DELETE FROM) and
// an expression's SELECT both read, with one reader and one wording of each
// message, and the clause with the end of the statement that follows it.
#pragma once

#include <vector>

#include "grammar/Statement.h"
#include "grammar/TokenCursor.h"

namespace minidb {

// comparison {comparison} - each comparison three tokens, left operand,
// right operand, operator; stops before the closing ")", which it leaves in
// place. The comparisons go into `condition`. A list whose length is not a
// multiple of three takes its ")" as an operand and goes on to the end of
// the tokens: false when they run out (always after a refusal, since the
// statement's last token is its ";").
bool readComparisons(TokenCursor& reader, std::vector<Comparison>& condition);

// [WHERE ( comparison {comparison} )]. When the reader stands on "WHERE"
// followed by "(", consumes both and the comparisons up to the closing ")",
// which it leaves in place. Anything else is no clause and is left alone
// (the strict reading refuses a "WHERE" without its "(").
//
// The statement's ";" lies ahead of any clause, so no token left where a
// clause may start, or none left inside one, means the statement ran out:
// false then.
bool readCondition(TokenCursor& reader, std::vector<Comparison>& condition);

// The optional clause and the statement's end: after a clause its ")" and
// the ";", otherwise the ";", where a "WHERE" is expected as well. Rejects
// the statement when it runs out.
void readConditionToEnd(TokenCursor& reader, std::vector<Comparison>& condition);

}  // namespace minidb
