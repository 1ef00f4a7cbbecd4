// INSERT INTO: the literal-tuple and the relation-expression forms.
#include <cstddef>
#include <iostream>
#include <string>
#include <utility>

#include "interpreter/ParseRecords.h"
#include "interpreter/Parserv4.h"
#include "interpreter/SyntaxError.h"
#include "interpreter/TokenCursor.h"

namespace minidb {

namespace {

// Whether the value list ( {[,] value} ) at the front closes with its ")"
// before the tokens run out; reads ahead without consuming. A "," is a
// separator only where a value is expected: the token after it is a value,
// even a ")".
bool valueListCloses(const TokenCursor& cursor) {
  for (std::size_t ahead = 0; ahead < cursor.remaining(); ++ahead) {
    if (cursor.is(")", ahead)) return true;
    if (cursor.is(",", ahead)) ++ahead;
  }
  return false;
}

// Prints each value of a list known to close, front to back, and stops
// before the ")". Each value's record is made, printed and let go in turn,
// so a long tuple needs no list of records.
void printValues(TokenCursor& cursor) {
  std::string text;
  while (!cursor.is(")") && cursor.takeListItem(text)) {
    PExpression value(std::move(text));
    std::cout << value.getPExpression() << " ";
  }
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
    if (!valueListCloses(cursor)) {
      cursor.skipRest();
      return rejectStatement(std::move(cursor));
    }
    std::cout << "Inserting: ";
    printValues(cursor);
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
