// The report handler shared by the statements whose tokens after the
// keyword one reader reads (CREATE, UPDATE, DELETE FROM): the statement is
// read, one "Syntax error!" printed for each error the reader reported, and
// the tokens it did not take handed back.
#pragma once

#include <vector>

#include "grammar/StatementReader.h"
#include "interpreter/Parserv4.h"
#include "interpreter/SyntaxError.h"

namespace minidb {

// Reads `tokens` into a `Value` with `read` and returns what is left of
// them for the next statement.
template <typename Value, typename Reader>
TokenList reportStatement(TokenList tokens, Reader read) {
  std::vector<TokenView> words = viewTokens(tokens);
  StatementReader reader(words, 0);
  Value statement;
  read(reader, statement);
  reportSyntaxErrors(reader.syntaxErrors());
  return restOf(reader, tokens);
}

}  // namespace minidb
