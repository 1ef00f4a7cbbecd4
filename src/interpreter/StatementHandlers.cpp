// The nine statement handlers: each reads its statement with the grammar's
// reader and prints what the reader recorded; none of them changes a table.
#include <cstddef>
#include <iostream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "grammar/Statement.h"
#include "grammar/StatementGrammar.h"
#include "grammar/TokenCursor.h"
#include "interpreter/Parserv4.h"
#include "interpreter/SyntaxError.h"

namespace minidb {

namespace {

constexpr const char* kExitMissingSemicolon = "ERROR: missing semicolon!";
constexpr const char* kWrongFunction = "Wrong function/syntax error!";
constexpr const char* kPassingCommand = "Passing command: ";

// Reads `tokens` into a `Value` with `read`, prints one "Syntax error!" for
// each error the reader reported, and returns the tokens it did not take.
template <typename Value, typename Reader>
TokenList reportStatement(TokenList tokens, Reader read) {
  std::vector<TokenView> words = viewTokens(tokens);
  TokenCursor reader(words, 0);
  Value statement;
  read(reader, statement);
  reportSyntaxErrors(reader.syntaxErrors());
  return restOf(reader, tokens);
}

// The report of keyword name ; in at most `reportLength` tokens: the
// statement comes back unchanged.
template <typename Value, typename Reader>
TokenList reportRelationStatement(TokenList tokens, Reader read, std::size_t reportLength) {
  std::vector<TokenView> words = viewTokens(tokens);
  TokenCursor reader(words, 0);
  Value statement;
  read(reader, statement, reportLength);
  reportSyntaxErrors(reader.syntaxErrors());
  return tokens;
}

}  // namespace

TokenList insertCMD(TokenList tokens) {
  std::vector<TokenView> read = viewTokens(tokens);
  TokenCursor reader(read, 0);
  Statement statement;
  readInsert(reader, statement);
  reportSyntaxErrors(reader.syntaxErrors());
  if (!reader.rejected()) {
    if (const auto* values = std::get_if<InsertValuesStatement>(&statement)) {
      std::cout << "Inserting: ";
      for (const Token& value : values->values) std::cout << value.text << " ";
      std::cout << "into " << values->relation.text << ".\n";
    } else if (const auto* expression = std::get_if<InsertRelationStatement>(&statement)) {
      std::cout << "Inserting: ";
      for (const Token& token : expression->expression) std::cout << token.text;
      std::cout << " into " << expression->relation.text << ".\n";
    }
  }
  return restOf(reader, tokens);
}

TokenList createCMD(TokenList tokens) {
  return reportStatement<CreateStatement>(std::move(tokens), readCreate);
}

TokenList deleteCMD(TokenList tokens) {
  return reportStatement<DeleteStatement>(std::move(tokens), readDelete);
}

TokenList updateCMD(TokenList tokens) {
  return reportStatement<UpdateStatement>(std::move(tokens), readUpdate);
}

TokenList showCMD(TokenList tokens) {
  return reportRelationStatement<ShowStatement>(std::move(tokens), readShow, 3);
}

TokenList saveCMD(TokenList tokens) {
  return reportRelationStatement<FileStatement>(std::move(tokens), readFileStatement, 3);
}

TokenList closeCMD(TokenList tokens) {
  return reportRelationStatement<FileStatement>(std::move(tokens), readFileStatement, 3);
}

TokenList openCMD(TokenList tokens) {
  return reportRelationStatement<FileStatement>(std::move(tokens), readFileStatement, 2);
}

TokenList exitCMD(TokenList tokens) {
  ExitShape shape = readExit(tokens);
  if (!shape.closedAtSecond) std::cout << kExitMissingSemicolon << std::endl;
  if (!shape.keywordFirst) std::cout << kWrongFunction << std::endl;
  std::cout << kPassingCommand << (tokens.empty() ? "" : tokens[0]) << std::endl;
  return tokens;
}

}  // namespace minidb
