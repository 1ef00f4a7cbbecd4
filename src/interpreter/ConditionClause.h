// The condition clause that UPDATE and DELETE FROM share.
#pragma once

#include "interpreter/ParseRecords.h"
#include "interpreter/TokenCursor.h"

namespace minidb {

// [WHERE ( {left right op} )] - each comparison is three tokens, its operator
// last. When the cursor stands on "WHERE" followed by "(", consumes both and
// every comparison up to the closing ")", which it leaves in place; each
// comparison is stored into `condition`, so the last one stays. Anything else
// is no clause and is left alone.
//
// The statement's ";" lies ahead of any clause, so no token left where a
// clause may start, or none left inside one, means the statement ran out:
// false then.
bool readCondition(TokenCursor& cursor, PComparison& condition);

}  // namespace minidb
