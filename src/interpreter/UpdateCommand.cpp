// UPDATE: a relation, an optional list of assignments and an optional
// condition.
#include <string>
#include <utility>
#include <vector>

#include "interpreter/ConditionClause.h"
#include "interpreter/ParseRecords.h"
#include "interpreter/Parserv4.h"
#include "interpreter/SyntaxError.h"
#include "interpreter/TokenCursor.h"

namespace minidb {

namespace {

// {name = value [,]} - stops before the closing ")". A name that is not
// followed by "=" is reported where it stands, and the scan goes on: the token
// found in place of the "=" is read as the next name. False when the list runs
// out first.
bool readAssignments(TokenCursor& cursor, std::vector<PAttribute>& assigned,
                     std::vector<std::string>& values) {
  // One working record, named for each assignment and copied into the list.
  PAttribute attribute;
  while (!cursor.is(")")) {
    if (cursor.atEnd()) return false;
    attribute.setPAttributeName(cursor.take());
    assigned.push_back(attribute);
    attribute.setPAttributeName(kPlaceholder);
    if (cursor.atEnd()) return false;
    if (cursor.is("=")) {
      cursor.skip();
      if (cursor.atEnd()) return false;
      values.push_back(cursor.take());
    } else {
      reportSyntaxError();
    }
    if (cursor.is(",")) cursor.skip();
  }
  return true;
}

}  // namespace

TokenList updateCMD(TokenList tokens) {
  TokenCursor cursor(std::move(tokens));
  if (cursor.atEnd()) return rejectStatement(std::move(cursor));
  PRelation relation(cursor.take());
  if (!cursor.is("SET")) return rejectStatement(std::move(cursor));
  cursor.skip();
  if (cursor.is("(")) {
    cursor.skip();
    std::vector<PAttribute> assigned;
    std::vector<std::string> values;
    if (!readAssignments(cursor, assigned, values)) return rejectStatement(std::move(cursor));
    cursor.skip();
  }
  PComparison condition;
  if (!readCondition(cursor, condition)) return rejectStatement(std::move(cursor));
  return std::move(cursor).rest();
}

}  // namespace minidb
