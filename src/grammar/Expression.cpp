/*
 * Turns the tokens of a relation expression into a tree by recursive descent, one function per
 * grammar rule. parseExpression puts a ";" behind the tokens and runs the parser over them;
 * parseExpr gathers terms joined by binary operators, and parseTerm reads a name, a parenthesised
 * expression or a prefix operator with its arguments and operand. The functions share one cursor
 * that moves only forward. A refusal leaves its message in that cursor and travels up as false, so
 * callers stop at once and the half-built tree is dropped.
 */
#include "grammar/Expression.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "grammar/ConditionClause.h"
#include "grammar/TokenCursor.h"
#include "types/Values.h"

namespace minidb {

namespace {

// Matches a single word, so LEFT JOIN is found by "LEFT" alone and its second word is left for the
// caller to check. Null means the word is no operator, which is how a relation name shows itself.
const ExpressionOperator* findOperator(std::string_view keyword) {
  for (const ExpressionOperator& entry : kExpressionOperators) {
    if (entry.keyword == keyword) return &entry;
  }
  return nullptr;
}

// "an operator (UNION, DIFFERENCE, INTERSECT, PRODUCT or JOIN)", from the
// table.
std::string binaryOperatorList() {
  std::vector<std::string> keywords;
  for (const ExpressionOperator& entry : kExpressionOperators) {
    // Prefix operators are left out because they start a term and cannot follow one.
    if (entry.kind == Expression::Kind::kCombination) keywords.push_back(spelling(entry));
  }
  std::string list = "an operator (";
  for (std::size_t i = 0; i < keywords.size(); ++i) {
    if (i > 0) list += i + 1 == keywords.size() ? " or " : ", ";
    list += keywords[i];
  }
  return list + ")";
}

// Reads one expression front to back, once, on a cursor over its tokens and
// the statement's ";" after them; the first refusal ends the reading.
class ExpressionParser {
 public:
  explicit ExpressionParser(TokenCursor& cursor) : reader(cursor) {}

  bool parseWhole(Expression& expression) {
    if (!parseExpr(expression, 0)) return false;
    // A complete expression followed by more tokens, as in "A B", stops here: only a binary
    // operator could have continued it.
    if (!atEnd()) return refuse(binaryOperatorList());
    return true;
  }

 private:
  // Only the statement's ";" is left.
  bool atEnd() const { return reader.remaining() <= 1; }

  bool refuse(std::string_view what) {
    reader.refuse(reader.expected(what));
    return false;
  }

  // The cursor's own expect only checks the token; this one also steps past it, and leaves it in
  // place on a mismatch.
  bool expect(std::string_view mark) {
    if (!reader.expect(mark)) return false;
    reader.skip();
    return true;
  }

  bool takeName(std::string_view what, Token& name) {
    if (!reader.expectName(what)) return false;
    reader.take(name);
    return true;
  }

  // expr := term { op term }
  bool parseExpr(Expression& expression, int depth) {
    Expression first;
    if (!parseTerm(first, depth)) return false;
    // Holds one more operand than operators, with operatorTokens parallel to operators. "A UNION B
    // JOIN C" gives three operands and two operators, meaning (A UNION B) JOIN C. A chain grows
    // these lists and not the depth.
    Expression combination;
    combination.kind = Expression::Kind::kCombination;
    combination.operands.push_back(std::move(first));
    while (const ExpressionOperator* op = binaryOperatorAtFront()) {
      combination.operators.push_back(op->op);
      // Taken before the second word is checked, so the kept token carries the number of the
      // operator's first word.
      Token written = reader.take();
      // A two-word operator is one token for the errors that name it.
      if (!op->form.empty()) {
        if (!expect(op->form)) return false;
        written.text = spelling(*op);
      }
      combination.operatorTokens.push_back(std::move(written));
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

  const ExpressionOperator* operatorAtFront() const {
    // A quoted token is a value even when its text spells a keyword.
    if (reader.atEnd() || reader.front().quoted) return nullptr;
    return findOperator(reader.front().text);
  }

  const ExpressionOperator* binaryOperatorAtFront() const {
    const ExpressionOperator* op = operatorAtFront();
    return op != nullptr && op->kind == Expression::Kind::kCombination ? op : nullptr;
  }

  bool parseTerm(Expression& term, int depth) {
    // The outermost term has depth 0, so depths 0 to 199 are read: a name inside 199 parentheses
    // passes, inside 200 it is refused.
    if (depth >= kMaxExpressionDepth) {
      std::string message =
          "the expression nests more than " + std::to_string(kMaxExpressionDepth) + " deep";
      // When only the added ";" is left, the message goes without a place.
      if (!atEnd()) message += " at token " + std::to_string(reader.front().number);
      reader.refuse(std::move(message));
      return false;
    }
    if (reader.is("(")) {
      reader.skip();
      // Parentheses leave no node of their own; the inner expression is read straight into this
      // term.
      return parseExpr(term, depth + 1) && expect(")");
    }
    const ExpressionOperator* prefix = operatorAtFront();
    // A binary keyword cannot start a term, so it goes to the name check as any other word does.
    if (prefix == nullptr || prefix->kind == Expression::Kind::kCombination) {
      term.kind = Expression::Kind::kRelation;
      return takeName("a relation name", term.token);
    }
    term.kind = prefix->kind;
    term.token = reader.take();
    if (!expect("(")) return false;
    switch (term.kind) {
      case Expression::Kind::kSelect:
        // The condition reader stops before the ")", so it is consumed here; the other argument
        // readers consume their own.
        if (!readConditionTree(reader, term.condition) || reader.refused()) return false;
        if (!expect(")")) return false;
        break;
      case Expression::Kind::kProject:
        if (!parseNames("an attribute name", term.names)) return false;
        break;
      case Expression::Kind::kRename:
        if (!parseNames("a name", term.names)) return false;
        break;
      case Expression::Kind::kGroup:
        if (!parseGroup(term)) return false;
        break;
      case Expression::Kind::kOrder:
        if (!parseSortKey(term.sortKey)) return false;
        break;
      case Expression::Kind::kLimit:
        if (!parseCount(term.count)) return false;
        break;
      // Both kinds have returned above; they are listed so that the switch names every kind.
      case Expression::Kind::kRelation:
      case Expression::Kind::kCombination:
        break;
    }
    term.operands.emplace_back();
    // The operand is one term, not a whole expression, so a prefix operator binds tighter than a
    // binary one: "PROJECT ( a ) A UNION B" projects A only.
    return parseTerm(term.operands.back(), depth + 1);
  }

  // name {[,] name} ) - consumes the ")".
  bool parseNames(std::string_view what, std::vector<Token>& names) {
    Token name;
    if (!takeName(what, name)) return false;
    names.push_back(std::move(name));
    while (!reader.is(")")) {
      // The comma is optional, but a name must follow it.
      if (reader.is(",")) reader.skip();
      if (!takeName(what, name)) return false;
      names.push_back(std::move(name));
    }
    reader.skip();
    return true;
  }

  // [name {[,] name}] ) ( aggregate {[,] aggregate} ) - after GROUP's first
  // "(", consumes the last ")".
  bool parseGroup(Expression& term) {
    if (reader.is(")")) {
      reader.skip();
    } else if (!parseNames("an attribute name or \")\"", term.names)) {
      return false;
    }
    if (!expect("(")) return false;
    do {
      // Skipped only between aggregates, so a leading comma reaches parseAggregate and is refused.
      // An empty list is refused there too.
      if (reader.is(",") && !term.aggregates.empty()) reader.skip();
      Aggregate aggregate;
      if (!parseAggregate(aggregate)) return false;
      term.aggregates.push_back(std::move(aggregate));
    } while (!reader.is(")"));
    reader.skip();
    return true;
  }

  // COUNT AS name | FUNCTION attribute AS name
  bool parseAggregate(Aggregate& aggregate) {
    const AggregateKeyword* function = aggregateAtFront();
    if (function == nullptr) return refuse("an aggregate (COUNT, SUM, AVG, MIN or MAX)");
    aggregate.function = function->function;
    reader.take(aggregate.keyword);
    // Only COUNT may go without an attribute, and an AS right after it is the sign. In "SUM AS s"
    // the AS is read as the attribute's name.
    if (!(function->function == AggregateFunction::kCount && reader.is("AS"))) {
      aggregate.attribute.emplace();
      if (!takeName("an attribute name", *aggregate.attribute)) return false;
    }
    return expect("AS") && takeName("a name", aggregate.name);
  }

  const AggregateKeyword* aggregateAtFront() const {
    for (const AggregateKeyword& entry : kAggregateKeywords) {
      if (reader.is(entry.keyword)) return &entry;
    }
    return nullptr;
  }

  // attribute [ASC | DESC] {[,] attribute [ASC | DESC]} ) - consumes the ")".
  bool parseSortKey(std::vector<SortTerm>& key) {
    do {
      if (reader.is(",") && !key.empty()) reader.skip();
      SortTerm term;
      if (!takeName("an attribute name", term.attribute)) return false;
      if (reader.is("ASC") || reader.is("DESC")) {
        term.descending = reader.is("DESC");
        reader.skip();
      }
      key.push_back(std::move(term));
    } while (!reader.is(")"));
    reader.skip();
    return true;
  }

  // n ) - a whole number from 0 up, within 64 bits; consumes the ")".
  bool parseCount(Token& count) {
    // Serves the range check only; the tree keeps the token as written.
    std::int64_t value = 0;
    if (reader.atEnd() || reader.front().quoted || !readInteger(reader.front().text, value) ||
        value < 0) {
      return refuse("a count of tuples (an integer, 0 or more)");
    }
    reader.take(count);
    return expect(")");
  }

  TokenCursor& reader;
};

}  // namespace

std::string spelling(const ExpressionOperator& op) {
  std::string text(op.keyword);
  // A prefix operator's form is help text, not part of its name, so SELECT stays "SELECT" while
  // LEFT becomes "LEFT JOIN".
  if (op.kind == Expression::Kind::kCombination && !op.form.empty()) {
    text.append(" ").append(op.form);
  }
  return text;
}

std::string_view keywordOf(BinaryOperator op) {
  for (const ExpressionOperator& entry : kExpressionOperators) {
    // The kind must be tested too: prefix entries carry a default op equal to kUnion and come
    // first in the table, so kUnion would otherwise yield "SELECT".
    if (entry.kind == Expression::Kind::kCombination && entry.op == op) return entry.keyword;
  }
  return {};
}

bool parseExpression(const std::vector<Token>& tokens, Expression& expression, std::string& error) {
  if (tokens.empty()) {
    // No token to name a place by.
    error = "expected a relation name, found \";\"";
    return false;
  }
  std::vector<TokenView> views;
  views.reserve(tokens.size() + 1);
  for (const Token& token : tokens) views.push_back({token.text, token.quoted, token.number});
  // Numbered one past the last token, so that an expression ending too early can still name a
  // place: after token 6 the ";" is token 7.
  views.push_back({";", false, tokens.back().number + 1});
  TokenCursor reader(views, 0);
  ExpressionParser parser(reader);
  // Read into a local, so the caller's expression stays as it was on failure.
  Expression read;
  if (!parser.parseWhole(read)) {
    error = reader.error();
    return false;
  }
  expression = std::move(read);
  return true;
}

}  // namespace minidb
