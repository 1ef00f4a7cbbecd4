#include "grammar/ConditionClause.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "grammar/Keywords.h"

namespace minidb {

namespace {

// "= == != <> < <= > >=", from the table.
std::string comparisonOperatorList() {
  std::string list;
  for (std::string_view op : kComparisonOperators) {
    if (!list.empty()) list += ' ';
    list.append(op);
  }
  return list;
}

// --- The report's reading: three tokens a comparison.

// The front as an operand: any value; a mark of the grammar is refused.
void checkOperand(TokenCursor& reader) { reader.expectValue("an operand"); }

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
bool readComparison(TokenCursor& reader, std::vector<Comparison>& comparisons) {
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
  comparisons.push_back(std::move(comparison));
  return true;
}

// --- The strict reading: the whole grammar, into a tree.

bool isConditionWord(std::string_view text) {
  for (std::string_view word : kConditionWords) {
    if (text == word) return true;
  }
  return false;
}

class ConditionParser {
 public:
  explicit ConditionParser(TokenCursor& cursor) : reader(cursor) {}

  // condition := conjunct { OR conjunct }
  bool parseCondition(Condition& condition, int depth) {
    if (!parseConjunct(condition, depth)) return false;
    if (!reader.is(keyword::kOr)) return true;
    Condition either;
    either.kind = Condition::Kind::kOr;
    either.operands.push_back(std::move(condition));
    while (reader.is(keyword::kOr)) {
      reader.skip();
      either.operands.emplace_back();
      if (!parseConjunct(either.operands.back(), depth)) return false;
    }
    condition = std::move(either);
    return true;
  }

 private:
  // Whether the front may begin a factor: NOT, "(" or an operand.
  bool atFactor() const {
    if (reader.atEnd()) return false;
    const TokenView& front = reader.front();
    if (front.quoted) return true;
    if (front.text == keyword::kNot || front.text == "(") return true;
    return !isMark(front.text) && !isConditionWord(front.text) && !isComparisonOperator(front.text);
  }

  // conjunct := factor { [AND] factor }
  bool parseConjunct(Condition& condition, int depth) {
    if (!parseFactor(condition, depth)) return false;
    if (!reader.is(keyword::kAnd) && !atFactor()) return true;
    Condition all;
    all.kind = Condition::Kind::kAnd;
    all.operands.push_back(std::move(condition));
    while (reader.is(keyword::kAnd) || atFactor()) {
      if (reader.is(keyword::kAnd)) reader.skip();
      all.operands.emplace_back();
      if (!parseFactor(all.operands.back(), depth)) return false;
    }
    condition = std::move(all);
    return true;
  }

  // factor := NOT factor | ( condition ) | comparison
  bool parseFactor(Condition& condition, int depth) {
    if (depth >= kMaxConditionDepth) {
      std::string message =
          "the condition nests more than " + std::to_string(kMaxConditionDepth) + " deep";
      if (!reader.atEnd()) message += " at token " + std::to_string(reader.front().number);
      return refuse(std::move(message));
    }
    if (reader.is(keyword::kNot)) {
      reader.skip();
      condition.kind = Condition::Kind::kNot;
      condition.operands.emplace_back();
      return parseFactor(condition.operands.back(), depth + 1);
    }
    if (reader.is("(")) {
      reader.skip();
      if (!parseCondition(condition, depth + 1)) return false;
      if (!reader.expect(")")) return false;
      reader.skip();
      return true;
    }
    // A comparison written without blanks (years>4) is a token where an
    // error meets it: the error then says so.
    const std::size_t start = reader.position();
    const bool read = parseComparison(condition);
    if (!read) reader.hintGluedOperator(start);
    return read;
  }

  // operand op operand | operand operand op | operand IS [NOT] NULL
  // | operand [NOT] LIKE pattern
  bool parseComparison(Condition& condition) {
    Comparison& comparison = condition.comparison;
    if (!takeOperand(comparison.left, "a condition")) return false;
    if (reader.is(keyword::kIs)) {
      condition.kind = Condition::Kind::kIsNull;
      comparison.op = reader.take();
      if (reader.is(keyword::kNot)) {
        condition.negated = true;
        reader.skip();
      }
      if (!reader.expect(keyword::kNull)) return false;
      reader.skip();
      return true;
    }
    if (reader.is(keyword::kNot)) {
      condition.negated = true;
      reader.skip();
      if (!reader.expect(keyword::kLike)) return false;
    }
    if (reader.is(keyword::kLike)) {
      condition.kind = Condition::Kind::kLike;
      comparison.op = reader.take();
      return takeOperand(comparison.right, "a pattern", &comparison.left);
    }
    condition.kind = Condition::Kind::kComparison;
    if (atOperator()) {
      comparison.op = reader.take();
      return takeOperand(comparison.right, "an operand", &comparison.left, comparison.op.text);
    }
    if (!takeOperand(comparison.right, "an operator", &comparison.left)) return false;
    if (!atOperator()) {
      if (reader.atEnd() || reader.front().quoted || isMark(reader.front().text) ||
          isConditionWord(reader.front().text)) {
        return refuse(reader.expected("an operator"));
      }
      return refuse(describeToken(reader.front()) + " is not an operator at token " +
                    std::to_string(reader.front().number) +
                    ": a comparison is a op b or a b op, op one of " + comparisonOperatorList());
    }
    comparison.op = reader.take();
    return true;
  }

  bool atOperator() const {
    return !reader.atEnd() && !reader.front().quoted && isComparisonOperator(reader.front().text);
  }

  // The front as an operand, consumed: a value other than the words of a
  // condition and the operators; `what` names its role in the refusal.
  // NULL is refused with the comparison that asks for it, on `other`
  // (the operand beside it, or none) and `op`.
  bool takeOperand(Token& operand, std::string_view what, const Token* other = nullptr,
                   std::string_view op = {}) {
    if (reader.is(keyword::kNull)) {
      if (op.empty() && (reader.is("!=", 1) || reader.is("<>", 1))) op = "!=";
      return refuse(nullRefusal(other, op));
    }
    if (reader.atEnd() || (!reader.front().quoted &&
                           (isMark(reader.front().text) || isConditionWord(reader.front().text) ||
                            isComparisonOperator(reader.front().text)))) {
      return refuse(reader.expected(what));
    }
    reader.take(operand);
    return true;
  }

  // `NULL is not a value to compare at token N: use "a IS NULL"`, with
  // IS NOT NULL for an inequality.
  std::string nullRefusal(const Token* other, std::string_view op) const {
    const bool unequal = op == "!=" || op == "<>";
    const std::string name = other != nullptr ? other->text : "a";
    return "NULL is not a value to compare at token " + std::to_string(reader.front().number) +
           ": use \"" + name + (unequal ? " IS NOT NULL\"" : " IS NULL\"");
  }

  bool refuse(std::string message) {
    reader.refuse(std::move(message));
    return false;
  }

  TokenCursor& reader;
};

}  // namespace

bool readComparisons(TokenCursor& reader, std::vector<Comparison>& comparisons) {
  if (reader.is(")")) reader.refuse(reader.expected("a comparison"));
  while (!reader.is(")")) {
    // A comparison written without blanks (years>4) is a token where an
    // error meets it: the error then says so.
    const bool refusedBefore = reader.refused();
    const std::size_t start = reader.position();
    const bool read = readComparison(reader, comparisons);
    if (!refusedBefore) reader.hintGluedOperator(start);
    if (!read) return false;
  }
  return true;
}

bool readConditionTree(TokenCursor& reader, Condition& condition) {
  condition = Condition{};
  if (reader.is(")")) {
    reader.refuse(reader.expected("a condition"));
    return true;
  }
  ConditionParser(reader).parseCondition(condition, 0);
  return !reader.atEnd();
}

bool readCondition(TokenCursor& reader, Condition& condition) {
  if (reader.atEnd()) return false;
  if (!reader.is(keyword::kWhere)) return true;
  if (!reader.is("(", 1)) {
    reader.refuse(reader.expected(quotedWord("("), 1));
    return true;
  }
  reader.skip();
  reader.skip();
  if (reader.strict()) return readConditionTree(reader, condition);
  std::vector<Comparison> comparisons;
  return readComparisons(reader, comparisons);
}

void readConditionToEnd(TokenCursor& reader, Condition& condition) {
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
