#include "grammar/Expression.h"

#include <cstddef>
#include <string_view>
#include <utility>

#include "grammar/StatementReader.h"

namespace minidb {

namespace {

struct OperatorKeyword {
  const char* keyword;
  SetOperator op;
};

constexpr OperatorKeyword kOperatorKeywords[] = {
    {"UNION", SetOperator::kUnion},         {"DIFFERENCE", SetOperator::kDifference},
    {"INTERSECT", SetOperator::kIntersect}, {"PRODUCT", SetOperator::kProduct},
    {"JOIN", SetOperator::kJoin},
};

// Reads one expression front to back, once; the first error ends the reading.
class ExpressionParser {
 public:
  explicit ExpressionParser(const std::vector<Token>& input) : tokens(input) {}

  bool parseWhole(Expression& expression) {
    if (!parseExpr(expression, 0)) return false;
    if (!atEnd()) return refuse("an operator (UNION, DIFFERENCE, INTERSECT, PRODUCT or JOIN)");
    return true;
  }

  const std::string& error() const { return message; }

 private:
  bool atEnd() const { return position >= tokens.size(); }

  // Whether the front token is the unquoted `text`.
  bool is(std::string_view text) const {
    return !atEnd() && !tokens[position].quoted && tokens[position].text == text;
  }

  const Token& take() { return tokens[position++]; }

  // Records `expected WHAT at token N, found ...` for the front token (the
  // statement's ";" past the last one) and returns false.
  bool refuse(std::string_view what) {
    message = "expected " + std::string(what);
    if (!atEnd()) {
      message += " at token " + std::to_string(tokens[position].number) + ", found " +
                 describeToken(tokens[position].text, tokens[position].quoted);
    } else if (!tokens.empty()) {
      message += " at token " + std::to_string(tokens.back().number + 1) + ", found \";\"";
    } else {
      message += ", found \";\"";
    }
    return false;
  }

  bool expect(std::string_view mark) {
    if (is(mark)) {
      ++position;
      return true;
    }
    return refuse("\"" + std::string(mark) + "\"");
  }

  // The front token is a name: unquoted and valid. A token that is neither
  // a mark nor quoted was meant as one, and is refused as an invalid name.
  bool takeName(std::string_view what, Token& name) {
    if (atEnd() || tokens[position].quoted || isMark(tokens[position].text)) return refuse(what);
    if (!isValidName(tokens[position].text)) {
      message = describeToken(tokens[position].text, false) + " is not a valid name at token " +
                std::to_string(tokens[position].number);
      return false;
    }
    name = take();
    return true;
  }

  // expr := term { op term }
  bool parseExpr(Expression& expression, int depth) {
    Expression first;
    if (!parseTerm(first, depth)) return false;
    Expression combination;
    combination.kind = Expression::Kind::kCombination;
    combination.operands.push_back(std::move(first));
    SetOperator op = SetOperator::kUnion;
    while (takeOperator(op)) {
      combination.operators.push_back(op);
      combination.operatorTokens.push_back(tokens[position - 1]);
      Expression next;
      if (!parseTerm(next, depth)) return false;
      combination.operands.push_back(std::move(next));
    }
    // A lone term stands for itself.
    if (combination.operators.empty()) {
      expression = std::move(combination.operands.front());
    } else {
      expression = std::move(combination);
    }
    return true;
  }

  bool takeOperator(SetOperator& op) {
    for (const OperatorKeyword& entry : kOperatorKeywords) {
      if (is(entry.keyword)) {
        ++position;
        op = entry.op;
        return true;
      }
    }
    return false;
  }

  bool parseTerm(Expression& term, int depth) {
    if (depth >= kMaxExpressionDepth) {
      message = "the expression nests more than " + std::to_string(kMaxExpressionDepth) + " deep";
      if (!atEnd()) message += " at token " + std::to_string(tokens[position].number);
      return false;
    }
    if (is("(")) {
      ++position;
      return parseExpr(term, depth + 1) && expect(")");
    }
    if (is("SELECT")) {
      term.kind = Expression::Kind::kSelect;
      term.token = take();
      if (!expect("(") || !parseComparisons(term.condition)) return false;
    } else if (is("PROJECT")) {
      term.kind = Expression::Kind::kProject;
      term.token = take();
      if (!expect("(") || !parseNames("an attribute name", term.names)) return false;
    } else if (is("RENAME")) {
      term.kind = Expression::Kind::kRename;
      term.token = take();
      if (!expect("(") || !parseNames("a name", term.names)) return false;
    } else {
      term.kind = Expression::Kind::kRelation;
      return takeName("a relation name", term.token);
    }
    term.operands.emplace_back();
    return parseTerm(term.operands.back(), depth + 1);
  }

  // comparison {comparison} ) - left right op, each operand any token but a
  // mark; consumes the ")".
  bool parseComparisons(std::vector<Comparison>& condition) {
    do {
      Comparison comparison;
      if (!takeOperand(comparison.left) || !takeOperand(comparison.right)) return false;
      if (atEnd() || tokens[position].quoted || !isComparisonOperator(tokens[position].text)) {
        return refuse("a comparison operator (=, ==, !=, <, <=, >, >=)");
      }
      comparison.op = take();
      condition.push_back(std::move(comparison));
    } while (!is(")"));
    ++position;
    return true;
  }

  bool takeOperand(Token& operand) {
    if (atEnd() || (!tokens[position].quoted && isMark(tokens[position].text))) {
      return refuse("an attribute or a value");
    }
    operand = take();
    return true;
  }

  // name {[,] name} ) - consumes the ")".
  bool parseNames(std::string_view what, std::vector<Token>& names) {
    Token name;
    if (!takeName(what, name)) return false;
    names.push_back(std::move(name));
    while (!is(")")) {
      if (is(",")) ++position;
      if (!takeName(what, name)) return false;
      names.push_back(std::move(name));
    }
    ++position;
    return true;
  }

  const std::vector<Token>& tokens;
  std::size_t position = 0;
  std::string message;
};

}  // namespace

const char* keywordOf(SetOperator op) {
  for (const OperatorKeyword& entry : kOperatorKeywords) {
    if (entry.op == op) return entry.keyword;
  }
  return "";
}

bool parseExpression(const std::vector<Token>& tokens, Expression& expression, std::string& error) {
  ExpressionParser parser(tokens);
  Expression read;
  if (!parser.parseWhole(read)) {
    error = parser.error();
    return false;
  }
  expression = std::move(read);
  return true;
}

}  // namespace minidb
