#include "interpreter/ConditionClause.h"

namespace minidb {

bool readCondition(TokenCursor& cursor, PComparison& condition) {
  if (cursor.atEnd()) return false;
  if (!cursor.is("WHERE") || !cursor.is("(", 1)) return true;
  cursor.skip();
  cursor.skip();
  POperand left;
  POperand right;
  POp op;
  while (!cursor.is(")")) {
    // A clause whose length is not a multiple of three steps over its ")"
    // and on to the end of the list.
    if (cursor.atEnd()) return false;
    left.setPOperand(cursor.take());
    if (cursor.atEnd()) return false;
    right.setPOperand(cursor.take());
    if (cursor.atEnd()) return false;
    op.setPOp(cursor.take());
    condition.setPComparison(left.getPOperand(), op.getPOp(), right.getPOperand());
  }
  return true;
}

}  // namespace minidb
