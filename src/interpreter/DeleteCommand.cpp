// DELETE FROM: a relation and an optional condition.
#include <string>
#include <utility>
#include <vector>

#include "interpreter/ConditionClause.h"
#include "interpreter/Parserv4.h"
#include "interpreter/StatementReaders.h"
#include "interpreter/SyntaxError.h"

namespace minidb {

void readDelete(StatementReader& reader, DeleteStatement& statement) {
  if (!reader.expect("FROM")) return reader.reject();
  reader.skip();
  if (reader.atEnd()) return reader.reject();
  reader.expectName("a relation name");
  statement.relation = reader.take();
  readConditionToEnd(reader, statement.condition);
}

TokenList deleteCMD(TokenList tokens) {
  std::vector<TokenView> read = viewTokens(tokens);
  StatementReader reader(read, 0);
  DeleteStatement statement;
  readDelete(reader, statement);
  reportSyntaxErrors(reader.syntaxErrors());
  return restOf(reader, tokens);
}

}  // namespace minidb
