// SHOW, SAVE, CLOSE, OPEN and EXIT. The report only checks the statement's
// shape; none of them reaches the engine, and EXIT does not stop anything.
#include <cstddef>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "grammar/StatementGrammar.h"
#include "interpreter/Parserv4.h"
#include "interpreter/SyntaxError.h"

namespace minidb {

namespace {

constexpr const char* kExitMissingSemicolon = "ERROR: missing semicolon!";
constexpr const char* kWrongFunction = "Wrong function/syntax error!";
constexpr const char* kPassingCommand = "Passing command: ";

// The report's length check: a statement of more than `reportLength` tokens
// is reported but still read, as is one with no token after its keyword.
void checkReportLength(StatementReader& reader, std::size_t reportLength) {
  if (reader.remaining() > reportLength || reader.remaining() < 2) reader.reportSyntaxError();
  // The report hands the whole statement back.
  reader.handBackFrom(reader.position());
}

// The report's handler for keyword name ; - the statement comes back
// unchanged.
template <typename Value, typename Reader>
TokenList reportRelationStatement(TokenList tokens, Reader read, std::size_t reportLength) {
  std::vector<TokenView> words = viewTokens(tokens);
  StatementReader reader(words, 0);
  Value statement;
  read(reader, statement, reportLength);
  reportSyntaxErrors(reader.syntaxErrors());
  return tokens;
}

}  // namespace

void readShow(StatementReader& reader, ShowStatement& statement, std::size_t reportLength) {
  checkReportLength(reader, reportLength);
  reader.skip();
  if (reader.is(";")) reader.refuse(reader.expected("a relation or an expression"));
  while (!reader.atEnd() && !reader.is(";")) statement.expression.push_back(reader.take());
  reader.expectEnd();
}

void readFileStatement(StatementReader& reader, FileStatement& statement,
                       std::size_t reportLength) {
  checkReportLength(reader, reportLength);
  reader.skip();
  if (reader.atEnd()) return;
  reader.expectName("a relation name");
  statement.relation = reader.take();
  reader.expectEnd();
}

void readDrop(StatementReader& reader, DropStatement& statement) {
  if (!reader.expect("TABLE")) return;
  reader.skip();
  if (reader.atEnd()) return;
  reader.expectName("a relation name");
  statement.relation = reader.take();
  reader.expectEnd();
}

void readAssign(StatementReader& reader, AssignStatement& statement) {
  if (reader.atEnd()) return;
  reader.expectName("a relation name");
  statement.target = reader.take();
  if (!reader.expect("<-")) return;
  reader.skip();
  if (reader.is(";")) reader.refuse(reader.expected("a relation expression"));
  while (!reader.atEnd() && !reader.is(";")) statement.expression.push_back(reader.take());
  reader.expectEnd();
}

ExitShape readExit(const std::vector<std::string>& words) {
  ExitShape shape;
  shape.keywordFirst = !words.empty() && words[0] == "EXIT";
  shape.closedAtSecond = words.size() >= 2 && words[1] == ";";
  shape.exits = isExitStatement(words);
  shape.extraWords = words.size() > 2;
  return shape;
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
