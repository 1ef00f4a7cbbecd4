// SHOW, SAVE, CLOSE, OPEN, DROP, EXIT and the assignment: the statements of
// one relation or one expression.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/Keywords.h"
#include "grammar/StatementGrammar.h"

namespace minidb {

namespace {

constexpr std::string_view kTerminator = ";";

// The report's length check: a statement of more than `reportLength` tokens
// is reported but still read, as is one with no token after its keyword.
void checkReportLength(TokenCursor& reader, std::size_t reportLength) {
  if (reader.remaining() > reportLength || reader.remaining() < 2) reader.reportSyntaxError();
  // The report hands the whole statement back.
  reader.handBackFrom(reader.position());
}

// The tokens up to the statement's ";", which must end the line; a statement
// with none of them is refused.
void readExpressionToEnd(TokenCursor& reader, std::vector<Token>& expression, const char* what) {
  if (reader.is(kTerminator)) reader.refuse(reader.expected(what));
  while (!reader.atEnd() && !reader.is(kTerminator)) expression.push_back(reader.take());
  reader.expectEnd();
}

}  // namespace

void readShow(TokenCursor& reader, ShowStatement& statement, std::size_t reportLength) {
  checkReportLength(reader, reportLength);
  reader.skip();
  readExpressionToEnd(reader, statement.expression, "a relation or an expression");
}

void readFileStatement(TokenCursor& reader, FileStatement& statement, std::size_t reportLength) {
  checkReportLength(reader, reportLength);
  reader.skip();
  if (reader.atEnd()) return;
  reader.expectName("a relation name");
  statement.relation = reader.take();
  reader.expectEnd();
}

void readDrop(TokenCursor& reader, DropStatement& statement) {
  if (!reader.expect(keyword::kTable)) return;
  reader.skip();
  if (reader.atEnd()) return;
  reader.expectName("a relation name");
  statement.relation = reader.take();
  reader.expectEnd();
}

void readAssign(TokenCursor& reader, AssignStatement& statement) {
  if (reader.atEnd()) return;
  reader.expectName("a relation name");
  statement.target = reader.take();
  if (!reader.expect(kAssignmentArrow)) return;
  reader.skip();
  readExpressionToEnd(reader, statement.expression, "a relation expression");
}

ExitShape readExit(const std::vector<std::string>& words) {
  ExitShape shape;
  shape.keywordFirst = !words.empty() && words[0] == keyword::kExit;
  shape.closedAtSecond = words.size() >= 2 && words[1] == kTerminator;
  shape.exits = shape.keywordFirst && words.back() == kTerminator;
  shape.extraWords = words.size() > 2;
  return shape;
}

}  // namespace minidb
