// DELETE FROM: a relation and an optional condition.
#include <string>
#include <utility>
#include <vector>

#include "grammar/ConditionClause.h"
#include "grammar/StatementGrammar.h"
#include "interpreter/Parserv4.h"
#include "interpreter/ReportHandler.h"

namespace minidb {

// Starts at FROM, since par_line drops the DELETE keyword before calling the handler.
void readDelete(StatementReader& reader, DeleteStatement& statement) {
  if (!reader.expect("FROM")) return reader.reject();
  reader.skip();
  if (reader.atEnd()) return reader.reject();
  // No result is tested here, so reading goes on and the next token becomes the relation whatever
  // it is.
  reader.expectName("a relation name");
  statement.relation = reader.take();
  readConditionToEnd(reader, statement.condition);
}

// The filled statement is discarded; only the untaken tokens go back.
TokenList deleteCMD(TokenList tokens) {
  return reportStatement<DeleteStatement>(std::move(tokens), readDelete);
}

}  // namespace minidb
