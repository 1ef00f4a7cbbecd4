// DELETE FROM: a relation and an optional condition.
#include "grammar/ConditionClause.h"
#include "grammar/Keywords.h"
#include "grammar/StatementGrammar.h"

namespace minidb {

void readDelete(TokenCursor& reader, DeleteStatement& statement) {
  if (!reader.expect(keyword::kFrom)) return reader.reject();
  reader.skip();
  if (reader.atEnd()) return reader.reject();
  reader.expectName("a relation name");
  statement.relation = reader.take();
  readConditionToEnd(reader, statement.condition);
}

}  // namespace minidb
