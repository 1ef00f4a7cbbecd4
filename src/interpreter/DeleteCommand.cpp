// DELETE FROM: a relation and an optional condition.
#include <utility>

#include "interpreter/ConditionClause.h"
#include "interpreter/ParseRecords.h"
#include "interpreter/Parserv4.h"
#include "interpreter/SyntaxError.h"
#include "interpreter/TokenCursor.h"

namespace minidb {

TokenList deleteCMD(TokenList tokens) {
  TokenCursor cursor(std::move(tokens));
  if (!cursor.is("FROM")) return rejectStatement(std::move(cursor));
  cursor.skip();
  if (cursor.atEnd()) return rejectStatement(std::move(cursor));
  PRelation relation(cursor.take());
  PComparison condition;
  if (!readCondition(cursor, condition)) return rejectStatement(std::move(cursor));
  return std::move(cursor).rest();
}

}  // namespace minidb
