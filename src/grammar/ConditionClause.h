// The condition clause that UPDATE and DELETE FROM share, and the end of
// the statement that follows it.
#pragma once

#include <vector>

#include "grammar/Statement.h"
#include "grammar/StatementReader.h"

namespace minidb {

// [WHERE ( {left right op} )] - each comparison is three tokens, its operator
// last. When the reader stands on "WHERE" followed by "(", consumes both and
// every comparison up to the closing ")", which it leaves in place; the
// comparisons go into `condition`. Anything else is no clause and is left
// alone (the strict reading refuses a "WHERE" without its "(").
//
// The statement's ";" lies ahead of any clause, so no token left where a
// clause may start, or none left inside one, means the statement ran out:
// false then.
bool readCondition(StatementReader& reader, std::vector<Comparison>& condition);

// The optional clause and the statement's end: after a clause its ")" and
// the ";", otherwise the ";", where a "WHERE" is expected as well. Rejects
// the statement when it runs out.
void readConditionToEnd(StatementReader& reader, std::vector<Comparison>& condition);

}  // namespace minidb
