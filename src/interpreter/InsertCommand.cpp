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
    if (cursor.is(",")) cursor.skip();
    if (cursor.atEnd()) return false;
    values.emplace_back(cursor.take());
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
  if (!cursor.is("INTO")) {
    reportSyntaxError();
    return std::move(cursor).rest();
  }
  cursor.skip();
  if (cursor.atEnd()) {
    reportSyntaxError();
    return {};
  }
  PRelation relation(cursor.take());
  if (cursor.atEnd()) {
    reportSyntaxError();
    return {};
  }
  if (!cursor.is("VALUES") || !cursor.is("FROM", 1)) {
    reportSyntaxError();
    return std::move(cursor).rest();
  }
  cursor.skip();
  cursor.skip();

  if (cursor.is("(")) {
    cursor.skip();
    std::vector<PExpression> values;
    if (!readValues(cursor, values)) {
      reportSyntaxError();
      return {};
    }
    std::cout << "Inserting: ";
    for (const PExpression& value : values) std::cout << value.getPExpression() << " ";
    std::cout << "into " << relation.getName() << ".\n";
  } else if (cursor.is("RELATION")) {
    cursor.skip();
    PExpression expression;
    if (!readExpression(cursor, expression)) {
      reportSyntaxError();
      return {};
    }
    std::cout << "Inserting: " << expression.getPExpression() << " into " << relation.getName()
              << ".\n";
  } else if (cursor.atEnd()) {
    reportSyntaxError();
  } else {
    reportSyntaxError();
    reportSyntaxError();
  }
  return std::move(cursor).rest();
}

}  // namespace minidb
