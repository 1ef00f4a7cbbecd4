// UPDATE: a relation, a list of assignments and an optional condition.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "grammar/ConditionClause.h"
#include "grammar/Keywords.h"
#include "grammar/StatementGrammar.h"

namespace minidb {

namespace {

// name = value, consumed; false when the tokens run out. A name that is not
// followed by "=" is reported where it stands, and the token found in place
// of the "=" is left to be read as the next name.
bool readAssignment(TokenCursor& reader, std::vector<Assignment>& assignments) {
  if (reader.atEnd()) return false;
  if (reader.is(";")) reader.expect(")");
  reader.expectName("an attribute name");
  Assignment assignment;
  assignment.attribute = reader.take();
  if (reader.atEnd()) return false;
  if (!reader.expect("=")) {
    reader.reportSyntaxError();
    return true;
  }
  reader.skip();
  if (reader.atEnd()) return false;
  reader.expectValue("a value");
  assignment.value = reader.take();
  assignments.push_back(std::move(assignment));
  return true;
}

// {name = value [,]} - stops before the closing ")". A name that is not
// followed by "=" is reported where it stands, and the scan goes on: the
// token found in place of the "=" is read as the next name. False when the
// list runs out first.
bool readAssignments(TokenCursor& reader, std::vector<Assignment>& assignments) {
  if (reader.is(")")) reader.refuse(reader.expected("an attribute name"));
  while (!reader.is(")")) {
    // An assignment written without blanks (years=4) is a token where an
    // error meets it: the error then says so.
    const bool refusedBefore = reader.refused();
    const std::size_t start = reader.position();
    const bool read = readAssignment(reader, assignments);
    if (!refusedBefore) reader.hintGluedOperator(start);
    if (!read) return false;
    if (reader.is(",")) {
      reader.skip();
      // The strict reading takes a "," between assignments only.
      if (reader.is(")")) reader.refuse(reader.expected("an attribute name"));
    }
  }
  return true;
}

}  // namespace

void readUpdate(TokenCursor& reader, UpdateStatement& statement) {
  if (reader.atEnd()) return reader.reject();
  reader.expectName("a relation name");
  statement.relation = reader.take();
  if (!reader.expect(keyword::kSet)) return reader.reject();
  reader.skip();
  // The report takes a statement without the list; the strict reading
  // wants it.
  if (reader.expect("(")) {
    reader.skip();
    if (!readAssignments(reader, statement.assignments)) return reader.reject();
    reader.skip();
  }
  readConditionToEnd(reader, statement.condition);
}

}  // namespace minidb
