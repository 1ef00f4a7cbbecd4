// INSERT INTO: the literal-tuple and the relation-expression forms.
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "interpreter/ParseRecords.h"
#include "interpreter/Parserv4.h"
#include "interpreter/SyntaxError.h"
#include "interpreter/TokenCursor.h"

namespace minidb {

namespace {

// ( {[,] value} ) - stops before the closing ")". False when the list runs
// out first.
bool readValues(TokenCursor& cursor, std::vector<PExpression>& values) {
  while (!cursor.is(")")) {
    std::string value;
    if (!cursor.takeListItem(value)) return false;
    values.emplace_back(std::move(value));
  }
  return true;
}

// RELATION {token} - the tokens up to the ";" joined with no separator. The
// text is gathered apart and stored once, so a long expression costs linear
// time. False when the list runs out before a ";".
bool readExpression(TokenCursor& cursor, PExpression& expression) {
  std::string text = expression.getPExpression();
  while (!cursor.is(";")) {
    if (cursor.atEnd()) return false;
    text += cursor.front();
    cursor.skip();
  }
  expression.setPExpression(std::move(text));
  return true;
}

}  // namespace

TokenList insertCMD(TokenList tokens) {
  TokenCursor cursor(std::move(tokens));
  if (!cursor.is("INTO")) return rejectStatement(std::move(cursor));
  cursor.skip();
  if (cursor.atEnd()) return rejectStatement(std::move(cursor));
  PRelation relation(cursor.take());
  if (!cursor.is("VALUES") || !cursor.is("FROM", 1)) return rejectStatement(std::move(cursor));
  cursor.skip();
  cursor.skip();

  if (cursor.is("(")) {
    cursor.skip();
    std::vector<PExpression> values;
    if (!readValues(cursor, values)) return rejectStatement(std::move(cursor));
    std::cout << "Inserting: ";
    for (const PExpression& value : values) std::cout << value.getPExpression() << " ";
    std::cout << "into " << relation.getName() << ".\n";
  } else if (cursor.is("RELATION")) {
    cursor.skip();
    PExpression expression;
    if (!readExpression(cursor, expression)) return rejectStatement(std::move(cursor));
    std::cout << "Inserting: " << expression.getPExpression() << " into " << relation.getName()
              << ".\n";
  } else {
    // A form word that is neither "(" nor "RELATION" is reported twice; a
    // list that ends here has simply run out.
    if (!cursor.atEnd()) reportSyntaxError();
    return rejectStatement(std::move(cursor));
  }
  return std::move(cursor).rest();
}

}  // namespace minidb
