// INSERT INTO: the literal-tuple and the relation-expression forms.
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "grammar/Keywords.h"
#include "grammar/StatementGrammar.h"

namespace minidb {

namespace {

// {[,] value} after the "(", up to the ")" where the reader is left. A "," is
// a separator only where a value is expected: the token after it is a value,
// even a ")", for the report (the strict reading refuses it). False when the
// list runs out before its ")".
bool readValues(TokenCursor& reader, std::vector<Token>& values) {
  values.reserve(reader.remaining());
  if (reader.is(",")) reader.refuse(reader.expected("a value"));
  while (!reader.is(")")) {
    if (reader.is(",")) reader.skip();
    if (reader.atEnd()) return false;
    if (reader.is(";")) {
      reader.expect(")");
    } else {
      reader.expectValue("a value");
    }
    reader.take(values.emplace_back());
  }
  return true;
}

// RELATION expr ; after RELATION: the tokens up to the first ";", where the
// reader is left. False when the list runs out first.
bool readExpression(TokenCursor& reader, std::vector<Token>& expression) {
  if (reader.is(";")) reader.refuse(reader.expected("a relation expression"));
  while (!reader.is(";")) {
    if (reader.atEnd()) return false;
    expression.push_back(reader.take());
  }
  return true;
}

}  // namespace

void readInsert(TokenCursor& reader, Statement& statement) {
  if (!reader.expect(keyword::kInto)) return reader.reject();
  reader.skip();
  if (reader.atEnd()) return reader.reject();
  reader.expectName("a relation name");
  Token relation = reader.take();
  if (!reader.expect(keyword::kValues)) return reader.reject();
  if (!reader.is(keyword::kFrom, 1)) {
    reader.refuse(reader.expected(quotedWord(keyword::kFrom), 1));
    return reader.reject();
  }
  reader.skip();
  reader.skip();

  if (reader.is("(")) {
    reader.skip();
    // A statement read before into the same value lends its list.
    auto* insert = std::get_if<InsertValuesStatement>(&statement);
    if (insert == nullptr) {
      insert = &statement.emplace<InsertValuesStatement>();
    } else {
      insert->values.clear();
    }
    insert->relation = std::move(relation);
    if (!readValues(reader, insert->values)) return reader.reject();
    reader.handBack();
    reader.skip();
    reader.expectEnd();
  } else if (reader.is(keyword::kRelation)) {
    reader.skip();
    auto& insert = statement.emplace<InsertRelationStatement>();
    insert.relation = std::move(relation);
    if (!readExpression(reader, insert.expression)) return reader.reject();
    reader.handBack();
    reader.expectEnd();
  } else {
    reader.refuse(reader.expected(quotedWord("(") + " or " + quotedWord(keyword::kRelation)));
    // A form word that is neither "(" nor "RELATION" is reported twice; a
    // list that ends here has simply run out.
    if (!reader.atEnd()) reader.reportSyntaxError();
    reader.reject();
  }
}

}  // namespace minidb
