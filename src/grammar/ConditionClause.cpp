#include "grammar/ConditionClause.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "grammar/Keywords.h"

namespace minidb {

namespace {

// The front as an operand: any value; a mark of the grammar is refused.
void checkOperand(TokenCursor& reader) { reader.expectValue("an operand"); }

// "= == != < <= > >=", from the table.
std::string comparisonOperatorList() {
  std::string list;
  for (std::string_view op : kComparisonOperators) {
    if (!list.empty()) list += ' ';
    list.append(op);
  }
  return list;
}

void checkOperator(TokenCursor& reader) {
  if (reader.atEnd()) return;
  if (!reader.front().quoted && isComparisonOperator(reader.front().text)) return;
  if (reader.front().quoted || isMark(reader.front().text)) {
    reader.refuse(reader.expected("an operator"));
    return;
  }
  reader.refuse(describeToken(reader.front()) + " is not an operator at token " +
                std::to_string(reader.front().number) +
                ": a comparison is two operands, then one of " + comparisonOperatorList());
}

// left right op, consumed; false when the tokens run out.
bool readComparison(TokenCursor& reader, std::vector<Comparison>& condition) {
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
  return true;
}

}  // namespace

bool readComparisons(TokenCursor& reader, std::vector<Comparison>& condition) {
  if (reader.is(")")) reader.refuse(reader.expected("a comparison"));
  while (!reader.is(")")) {
    // A comparison written without blanks (years>4) is a token where an
    // error meets it: the error then says so.
    const bool refusedBefore = reader.refused();
    const std::size_t start = reader.position();
    const bool read = readComparison(reader, condition);
    if (!refusedBefore) reader.hintGluedOperator(start);
    if (!read) return false;
  }
  return true;
}

bool readCondition(TokenCursor& reader, std::vector<Comparison>& condition) {
  if (reader.atEnd()) return false;
  if (!reader.is(keyword::kWhere)) return true;
  if (!reader.is("(", 1)) {
    reader.refuse(reader.expected(quotedWord("("), 1));
    return true;
  }
  reader.skip();
  reader.skip();
  return readComparisons(reader, condition);
}

void readConditionToEnd(TokenCursor& reader, std::vector<Comparison>& condition) {
  const bool clause = reader.is(keyword::kWhere);
  if (!readCondition(reader, condition)) return reader.reject();
  reader.handBack();
  if (clause) {
    reader.expect(")");
    reader.skip();
    reader.expectEnd();
  } else {
    reader.expectEnd(keyword::kWhere);
  }
}

}  // namespace minidb
