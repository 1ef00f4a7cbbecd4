#include "grammar/ConditionClause.h"

#include <string>
#include <utility>

namespace minidb {

namespace {

// The front as an operand: any value; a mark of the grammar is refused.
void checkOperand(StatementReader& reader) { reader.expectValue("an operand"); }

void checkOperator(StatementReader& reader) {
  if (reader.atEnd()) return;
  if (!reader.front().quoted && isComparisonOperator(reader.front().text)) return;
  if (reader.front().quoted || isMark(reader.front().text)) {
    reader.refuse(reader.expected("an operator"));
    return;
  }
  reader.refuse(describeToken(reader.front()) + " is not an operator at token " +
                std::to_string(reader.front().number) +
                ": a comparison is two operands, then one of = == != < <= > >=");
}

}  // namespace

bool readCondition(StatementReader& reader, std::vector<Comparison>& condition) {
  if (reader.atEnd()) return false;
  if (!reader.is("WHERE")) return true;
  if (!reader.is("(", 1)) {
    reader.refuse(reader.expected("\"(\"", 1));
    return true;
  }
  reader.skip();
  reader.skip();
  if (reader.is(")")) reader.refuse(reader.expected("a comparison"));
  while (!reader.is(")")) {
    // A clause whose length is not a multiple of three steps over its ")"
    // and on to the end of the list.
    Comparison comparison;
    if (reader.atEnd()) return false;
    if (reader.is(";")) {
      reader.expect(")");
    } else {
      checkOperand(reader);
    }
    comparison.left = reader.take();
    if (reader.atEnd()) return false;
    checkOperand(reader);
    comparison.right = reader.take();
    if (reader.atEnd()) return false;
    checkOperator(reader);
    comparison.op = reader.take();
    condition.push_back(std::move(comparison));
  }
  return true;
}

void readConditionToEnd(StatementReader& reader, std::vector<Comparison>& condition) {
  const bool clause = reader.is("WHERE");
  if (!readCondition(reader, condition)) return reader.reject();
  reader.handBack();
  if (clause) {
    reader.expect(")");
    reader.skip();
    reader.expectEnd();
  } else {
    reader.expectEnd("\"WHERE\" or \";\"");
  }
}

}  // namespace minidb
