// Relation expressions checked against SQLite: seeded random expression
// trees over a few small relations whose attribute names overlap, each also
// written as SQL (SELECT DISTINCT, WHERE, UNION, EXCEPT, INTERSECT, NATURAL
// JOIN, CROSS JOIN) and run on the same tables. The two results must hold
// the same tuples; and minidb's tuples must stand in the defined order,
// which a plain reference evaluation of the same tree, built alongside it,
// spells out tuple by tuple. Any cell may be NULL, which SQLite's set
// operations and DISTINCT take as equal to NULL, as minidb does, and its
// comparisons and joins as unknown, as minidb does. GROUP (GROUP BY), ORDER
// and LIMIT (ORDER BY ... LIMIT, the sequence of sort keys exact, ties in
// any order), LEFT and FULL JOIN, SEMIJOIN and ANTIJOIN (EXISTS, NOT
// EXISTS) and DIVIDE (a double NOT EXISTS with IS) join in. SELECT's
// conditions are random trees of AND,
// OR, NOT, LIKE (SQLite's made case-sensitive) and comparisons in both
// orders; REAL values are exactly representable, and SQLite's REAL cells
// are read back in minidb's canonical text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "database/ExpressionEvaluator.h"
#include "engine/RelationFixtures.h"
#include "support/ExpressionTokens.h"
#include "support/Sqlite.h"
#include "types/Real.h"

namespace minidb {
namespace {

using testing::sorted;
using testing::Sqlite;
using testing::Tuple;
using testing::Tuples;

// Small alphabets, so that equal cells, tuples and matches are common; 10
// and 2 order differently as numbers and as text, "X" and "x" differ in case.
const std::vector<std::string> kNumbers = {"-1", "0", "2", "10"};
// Shares 0, 2 and 10 with the integers, so that INTEGER and REAL attributes are at times equal
// when compared. Whole values stand without a fraction because cells are compared as text.
const std::vector<std::string> kReals = {"-0.5", "0", "2", "10", "2.5"};
const std::vector<std::string> kTexts = {"", "x", "X", "xy"};
// Both spellings of unequal are drawn, and both must mean the same.
const std::vector<std::string> kOperators = {"=", "!=", "<>", "<", "<=", ">", ">="};
// Over the texts above, "%y" and "x_" match only "xy", "_" matches "x" and "X", "%" matches each
// of them, and the empty pattern matches only the empty text.
const std::vector<std::string> kPatterns = {"x%", "%y", "_", "X%", "%", "x_", ""};

enum class Type { kInteger, kReal, kText };

struct Attr {
  std::string name;
  Type type = Type::kText;
};

// Returns a reference to one of the lists above, which live as long as the program, so callers may
// keep it.
const std::vector<std::string>& valuesOf(Type type) {
  return type == Type::kInteger ? kNumbers : type == Type::kReal ? kReals : kTexts;
}

// One expression, as minidb and SQL write it, with its attributes and its
// tuples in the defined order.
struct Node {
  std::string text;
  // A complete SELECT, which a parent node can put in parentheses after FROM without looking
  // inside.
  std::string sql;
  std::vector<Attr> attributes;
  // Holds no tuple twice. The operators rely on this in their operands and keep it in their
  // results.
  Tuples tuples;
  bool combination = false;  // "l op r": needs parentheses as an operand on the right
  // ORDER's sort attributes, by position: SQLite's rows must come in the
  // same sequence of their values, ties in any order.
  std::vector<int> sortKey;
};

// Compares cell by cell as text, so a NULL cell equals another one. Duplicates are dropped by this
// equality, not by that of the comparison operators.
bool contains(const Tuples& tuples, const Tuple& tuple) {
  return std::find(tuples.begin(), tuples.end(), tuple) != tuples.end();
}

int position(const std::vector<Attr>& attributes, const std::string& name) {
  for (std::size_t k = 0; k < attributes.size(); ++k) {
    if (attributes[k].name == name) return static_cast<int>(k);
  }
  return -1;
}

// Numbers here are small and exact in a double.
bool compare(const std::string& left, const std::string& right, const std::string& op,
             bool number) {
  // Reduces the pair to -1, 0 or 1. "10" against "2" gives 1 as numbers but -1 as text, where the
  // first byte decides. Callers deal with NULL cells before they come here, since a NULL has no
  // place in this order.
  const int order = number ? (std::stod(left) < std::stod(right)   ? -1
                              : std::stod(left) > std::stod(right) ? 1
                                                                   : 0)
                           : left.compare(right);
  if (op == "=") return order == 0;
  if (op == "!=" || op == "<>") return order != 0;
  if (op == "<") return order < 0;
  if (op == "<=") return order <= 0;
  if (op == ">") return order > 0;
  // Of the operators in kOperators only ">=" gets this far.
  return order >= 0;
}

// Quotes inside a text are not doubled, so a value added to kTexts must not contain one.
std::string sqlLiteral(const std::string& value, Type type) {
  if (value == testing::kNullCell) return "NULL";
  return type != Type::kText ? value : "'" + value + "'";
}

// Three-valued logic, ordered so that AND is the least and OR the greatest.
enum Truth { kFalse = 0, kUnknown = 1, kTrue = 2 };
Truth truth(bool holds) { return holds ? kTrue : kFalse; }

// LIKE over ASCII: % any run, _ one character.
bool like(const std::string& text, const std::string& pattern, std::size_t t = 0,
          std::size_t p = 0) {
  // A pattern used up matches only when the text is used up as well.
  if (p == pattern.size()) return t == text.size();
  if (pattern[p] == '%') {
    // Tries each length for the run, the empty one and the whole rest included. For "%y" on "xy",
    // k = 0 fails on x and k = 1 succeeds.
    for (std::size_t k = t; k <= text.size(); ++k) {
      if (like(text, pattern, k, p + 1)) return true;
    }
    return false;
  }
  // What is left of the pattern starts with something other than %, which needs a character.
  if (t == text.size()) return false;
  return (pattern[p] == '_' || pattern[p] == text[t]) && like(text, pattern, t + 1, p + 1);
}

// Builds random expressions from the leaves up. Each operator method takes finished operands and
// returns a node whose minidb text, SQL, attributes and reference tuples all describe the same
// result, so a change to one of the four has to be made in the others too.
class Generator {
 public:
  // The catalog is kept by reference: it must outlive the generator, and hold at least one
  // relation when a leaf is drawn.
  Generator(std::uint32_t seed, const std::vector<Node>& catalog)
      : random(seed), relations(catalog) {}

  // Depth bounds the height of the tree: at 0 no operator is drawn and a catalog relation is
  // returned. Above that, 2 of 12 choices are leaves too, so trees come out uneven.
  Node expression(int depth) {
    const int choice = depth <= 0 ? 0 : pick(12);
    switch (choice) {
      case 0:
      case 1:
        return relations[static_cast<std::size_t>(pick(static_cast<int>(relations.size())))];
      case 2:
        return select(expression(depth - 1));
      case 3:
        return project(expression(depth - 1));
      case 4:
        return rename(expression(depth - 1));
      case 5:
      case 6:
        return setOperation(expression(depth - 1), depth);
      case 7:
        // C++ leaves open which of the two operands is drawn first, so one seed can give different
        // trees under different compilers.
        return product(expression(depth - 1), expression(depth - 1));
      case 9:
        return semijoin(expression(depth - 1), expression(depth - 1), pick(2) == 0);
      case 10:
        return divide(expression(depth - 1));
      case 11:
        return group(expression(depth - 1), false);
      // Takes choice 8, the one without a case of its own.
      default:
        return join(expression(depth - 1), expression(depth - 1));
    }
  }

  // An operator that only stands at the top of a tree, since its result
  // may hold NULL or AVG's REALs: ORDER with or without LIMIT, an outer
  // join, a GROUP with AVG or without grouping attributes.
  Node top(int depth) {
    switch (pick(3)) {
      case 0:
        return order(expression(depth));
      case 1:
        return outerJoin(expression(depth - 1), expression(depth - 1), pick(2) == 0);
      default:
        return group(expression(depth), true);
    }
  }

 private:
  // A number from 0 to count - 1; count must be positive. The remainder is the same under each
  // standard library, which the standard's distributions do not promise.
  int pick(int count) { return static_cast<int>(random() % static_cast<std::uint32_t>(count)); }

  // An operand after a prefix operator or on the right of one.
  std::string operand(const Node& node) {
    // Needless parentheses are added one time in four, to test that they change nothing. Left
    // operands get none: a chain such as r JOIN s UNION t relies on being read from the left, and
    // on prefix operators binding tighter than those between two operands.
    return node.combination || pick(4) == 0 ? "( " + node.text + " )" : node.text;
  }

  // A condition tree over `attributes`, as minidb and SQL write it, and
  // its truth for a tuple.
  struct Cond {
    enum class Kind { kCompare, kLike, kIsNull, kNot, kAnd, kOr } kind = Kind::kCompare;
    int left = 0;
    int right = -1;  // an attribute, or -1 for the literal
    std::string literal, op;
    // Counts only when the other side is the literal; between two attributes, `left` stands first.
    bool literalOnLeft = false;
    // Turns IS NULL into IS NOT NULL as well.
    bool negated = false;  // NOT LIKE
    std::vector<Cond> operands;
    std::string text, sql;
    bool single = true;  // one comparison, which NOT takes without parentheses

    // Evaluates the tree for one tuple of the relation whose attributes are passed in; `left` and
    // `right` are positions in both.
    Truth holds(const Tuple& tuple, const std::vector<Attr>& attributes) const {
      // Read before the kind is known. In NOT, AND and OR nodes `left` is still 0, a valid
      // position as relations have at least one attribute, and the value goes unused.
      const bool null = tuple[left] == testing::kNullCell;
      switch (kind) {
        case Kind::kNot:
          // 2 - 0 and 2 - 2 swap false and true, and 2 - 1 leaves unknown as it is.
          return static_cast<Truth>(kTrue - operands[0].holds(tuple, attributes));
        case Kind::kAnd:
          // Unknown AND false is min(1, 0), false; unknown AND true is min(1, 2), unknown.
          return std::min(operands[0].holds(tuple, attributes),
                          operands[1].holds(tuple, attributes));
        case Kind::kOr:
          return std::max(operands[0].holds(tuple, attributes),
                          operands[1].holds(tuple, attributes));
        case Kind::kIsNull:
          // Never unknown: a test for NULL has a definite answer for each cell.
          return truth(null != negated);
        case Kind::kLike:
          // A NULL cell gives unknown for NOT LIKE too, so the negation is applied only to a real
          // match result.
          return null ? kUnknown : truth(like(tuple[left], literal) != negated);
        case Kind::kCompare:
          break;
      }
      const bool number = attributes[left].type != Type::kText;
      const std::string& cell = tuple[left];
      const std::string& other = right >= 0 ? tuple[right] : literal;
      // Has to come before compare, which would otherwise read a NULL cell as a number or order it
      // as text.
      if (null || other == testing::kNullCell) return kUnknown;
      // With the literal in front the operands swap places: for the cell 2, "10 > a" asks whether
      // 10 is greater than 2.
      return truth(right < 0 && literalOnLeft ? compare(other, cell, op, number)
                                              : compare(cell, other, op, number));
    }
  };

  // Draws one test: IS NULL one time in eight, LIKE for a quarter of the remaining texts, and
  // otherwise an operator against a literal or a second attribute.
  Cond comparison(const std::vector<Attr>& attributes) {
    Cond test;
    test.left = pick(static_cast<int>(attributes.size()));
    const Type type = attributes[test.left].type;
    const std::string leftName = attributes[test.left].name;
    if (pick(8) == 0) {
      test.kind = Cond::Kind::kIsNull;
      test.negated = pick(2) == 0;
      test.text = leftName + (test.negated ? " IS NOT NULL" : " IS NULL");
      test.sql = "(" + test.text + ")";
      return test;
    }
    if (type == Type::kText && pick(4) == 0) {
      test.kind = Cond::Kind::kLike;
      test.literal = kPatterns[pick(static_cast<int>(kPatterns.size()))];
      test.negated = pick(3) == 0;
      const std::string word = test.negated ? " NOT LIKE " : " LIKE ";
      test.text = leftName + word + "\"" + test.literal + "\"";
      test.sql = "(" + leftName + word + "'" + test.literal + "')";
      return test;
    }
    test.op = kOperators[pick(static_cast<int>(kOperators.size()))];
    test.literalOnLeft = pick(2) == 0;
    // Each attribute that fits replaces the previous choice with a chance of one in three. If none
    // is taken, `right` stays -1 and the literal is used.
    for (std::size_t k = 0; k < attributes.size(); ++k) {
      // Numbers of both types compare with each other.
      if (static_cast<int>(k) != test.left &&
          (attributes[k].type == Type::kText) == (type == Type::kText) && pick(3) == 0) {
        test.right = static_cast<int>(k);
      }
    }
    // A literal of the attribute's own values, or a number of the other type.
    const std::vector<std::string>& values = valuesOf(type);
    test.literal = values[static_cast<std::size_t>(pick(static_cast<int>(values.size())))];
    // Neither 3 nor 1.5 is among the cell values, so equality with them fails for each value while
    // the order still splits the cells.
    if (type != Type::kText && pick(4) == 0) test.literal = type == Type::kReal ? "3" : "1.5";
    std::string other;
    std::string otherSql;
    if (test.right >= 0) {
      other = otherSql = attributes[test.right].name;
    } else {
      // minidb takes a number bare or in quotes, so both are written; the SQL side gets it bare.
      other = type != Type::kText && pick(2) == 0 ? test.literal : "\"" + test.literal + "\"";
      otherSql = sqlLiteral(test.literal, type);
    }
    // SQLite reads "==" and "=" as the same operator.
    const std::string sqlOp = test.op == "=" ? "==" : test.op;
    // These four strings put the sides in the order in which holds compares them; changing one
    // without the other makes the reference disagree.
    const std::string first = test.right < 0 && test.literalOnLeft ? other : leftName;
    const std::string second = test.right < 0 && test.literalOnLeft ? leftName : other;
    const std::string firstSql = test.right < 0 && test.literalOnLeft ? otherSql : leftName;
    const std::string secondSql = test.right < 0 && test.literalOnLeft ? leftName : otherSql;
    // Infix or postfix.
    test.text =
        pick(2) == 0 ? first + " " + test.op + " " + second : first + " " + second + " " + test.op;
    test.sql = "(" + firstSql + " " + sqlOp + " " + secondSql + ")";
    return test;
  }

  // Half of the draws above depth 0 are single comparisons, an eighth NOT, a quarter AND and an
  // eighth OR. At depth 0 only comparisons are left, which ends the recursion.
  Cond condition(const std::vector<Attr>& attributes, int depth) {
    const int kind = depth > 0 ? pick(8) : 0;
    if (kind < 4) return comparison(attributes);
    Cond node;
    node.single = false;
    if (kind == 4) {
      node.kind = Cond::Kind::kNot;
      node.operands.push_back(condition(attributes, depth - 1));
      const Cond& inner = node.operands[0];
      // Without parentheses NOT would reach only the first comparison of a larger operand, so they
      // are left out only for a single one.
      node.text = "NOT " + (inner.single && pick(2) == 0 ? inner.text : "( " + inner.text + " )");
      // The SQL has parentheses at each step, so SQLite's own precedence plays no part in the
      // result.
      node.sql = "(NOT " + inner.sql + ")";
      return node;
    }
    node.kind = kind == 7 ? Cond::Kind::kOr : Cond::Kind::kAnd;
    node.operands.push_back(condition(attributes, depth - 1));
    node.operands.push_back(condition(attributes, depth - 1));
    // Both references are taken after the second push_back, which may move the vector's elements.
    const Cond& l = node.operands[0];
    const Cond& r = node.operands[1];
    // Side by side is AND too.
    const std::string word = node.kind == Cond::Kind::kOr ? " OR " : (pick(3) == 0 ? " " : " AND ");
    node.text = "( " + l.text + " )" + word + "( " + r.text + " )";
    node.sql = "(" + l.sql + (node.kind == Cond::Kind::kOr ? " OR " : " AND ") + r.sql + ")";
    return node;
  }

  Node select(const Node& child) {
    Node node;
    node.attributes = child.attributes;
    const Cond test = condition(child.attributes, 2);
    node.text = "SELECT ( " + test.text + " ) " + operand(child);
    node.sql = "SELECT DISTINCT * FROM (" + child.sql + ") WHERE " + test.sql;
    for (const Tuple& tuple : child.tuples) {
      // Unknown drops the tuple just as false does, as in a WHERE clause.
      if (test.holds(tuple, child.attributes) == kTrue) node.tuples.push_back(tuple);
    }
    return node;
  }

  Node project(const Node& child) {
    std::vector<int> chosen;
    for (std::size_t k = 0; k < child.attributes.size(); ++k) chosen.push_back(static_cast<int>(k));
    std::shuffle(chosen.begin(), chosen.end(), random);
    // Keeps between one and all of the shuffled attributes: of three, pick gives 0 to 2 and so 1
    // to 3 stay.
    chosen.resize(static_cast<std::size_t>(1 + pick(static_cast<int>(chosen.size()))));
    Node node;
    std::string names;
    std::string columns;
    for (int k : chosen) {
      node.attributes.push_back(child.attributes[k]);
      // Commas between names are optional in minidb's lists, so they come and go at random.
      names += (names.empty() || pick(2) == 0 ? " " : " , ") + child.attributes[k].name;
      columns += (columns.empty() ? "" : ", ") + child.attributes[k].name;
    }
    node.text = "PROJECT (" + names + " ) " + operand(child);
    node.sql = "SELECT DISTINCT " + columns + " FROM (" + child.sql + ")";
    for (const Tuple& tuple : child.tuples) {
      Tuple projected;
      for (int k : chosen) projected.push_back(tuple[k]);
      // The first of several equal tuples keeps its place, which is part of the defined order.
      if (!contains(node.tuples, projected)) node.tuples.push_back(projected);
    }
    return node;
  }

  // New names for every attribute, from a small pool, so that renamed
  // relations meet their sources again in joins and products.
  Node rename(const Node& child) {
    std::vector<std::string> pool = {"a", "b", "c", "d", "e", "f"};
    std::shuffle(pool.begin(), pool.end(), random);
    // Tops the pool up for wide relations: a child of eight attributes also gets n6 and n7.
    for (std::size_t k = pool.size(); k < child.attributes.size(); ++k) {
      pool.push_back("n" + std::to_string(k));
    }
    return renamedTo(
        child, std::vector<std::string>(pool.begin(), pool.begin() + static_cast<std::ptrdiff_t>(
                                                                         child.attributes.size())));
  }

  // Expects exactly one name for each attribute of the child, all different.
  Node renamedTo(const Node& child, const std::vector<std::string>& names) {
    Node node;
    std::string list;
    std::string columns;
    for (std::size_t k = 0; k < names.size(); ++k) {
      node.attributes.push_back({names[k], child.attributes[k].type});
      list += " " + names[k];
      columns += (columns.empty() ? "" : ", ") + child.attributes[k].name + " AS " + names[k];
    }
    node.text = "RENAME (" + list + " ) " + operand(child);
    // No DISTINCT is needed, as new names cannot make two tuples equal.
    node.sql = "SELECT " + columns + " FROM (" + child.sql + ")";
    node.tuples = child.tuples;
    return node;
  }

  // Compares types by position; names may differ, as they may for the set operations.
  static bool sameTypes(const Node& left, const Node& right) {
    if (left.attributes.size() != right.attributes.size()) return false;
    for (std::size_t k = 0; k < left.attributes.size(); ++k) {
      if (left.attributes[k].type != right.attributes[k].type) return false;
    }
    return true;
  }

  Node setOperation(const Node& left, int depth) {
    // A right operand of the left's types: drawn a few times, else the
    // left itself, filtered.
    std::optional<Node> right;
    // Each attempt draws a whole new tree. After eight misses the left side is used again, which
    // fits by construction and so ends the search.
    for (int attempt = 0; attempt < 8 && !right; ++attempt) {
      Node candidate = expression(depth - 1);
      if (sameTypes(left, candidate)) right = candidate;
    }
    if (!right) right = select(left);
    const int kind = pick(3);
    const char* keyword[] = {"UNION", "DIFFERENCE", "INTERSECT"};
    const char* sqlKeyword[] = {"UNION", "EXCEPT", "INTERSECT"};
    Node node;
    // The result goes by the left operand's names, whatever the right one calls its attributes.
    node.attributes = left.attributes;
    node.text = left.text + " " + keyword[kind] + " " + operand(*right);
    node.sql = "SELECT * FROM (" + left.sql + ") " + sqlKeyword[kind] + " SELECT * FROM (" +
               right->sql + ")";
    node.combination = true;
    // UNION keeps the left tuples in place and appends the right ones not yet there.
    if (kind == 0) {
      node.tuples = left.tuples;
      for (const Tuple& tuple : right->tuples) {
        if (!contains(node.tuples, tuple)) node.tuples.push_back(tuple);
      }
    } else {
      for (const Tuple& tuple : left.tuples) {
        // One test serves both: INTERSECT, kind 2, keeps what the right side contains, and
        // DIFFERENCE, kind 1, what it does not.
        if (contains(right->tuples, tuple) == (kind == 2)) node.tuples.push_back(tuple);
      }
    }
    return node;
  }

  // `right` renamed so that none of its names is one of `taken`: those
  // that are, and only those, take fresh names.
  Node awayFrom(const Node& right, const std::vector<Attr>& taken) {
    // For example, b and d on the right against a, b and c become q0 and d.
    std::vector<std::string> names;
    bool clash = false;
    int fresh = 0;
    for (const Attr& attribute : right.attributes) {
      if (position(taken, attribute.name) < 0) {
        names.push_back(attribute.name);
        continue;
      }
      clash = true;
      std::string name;
      // A fresh name must be new to both sides, or it would clash with a name that the right side
      // keeps.
      do {
        name = "q" + std::to_string(fresh++);
      } while (position(taken, name) >= 0 || position(right.attributes, name) >= 0);
      names.push_back(name);
    }
    // Without a clash the node is returned as it came, so no needless RENAME enters the text.
    return clash ? renamedTo(right, names) : right;
  }

  Node product(const Node& left, const Node& rightSource) {
    // PRODUCT refuses operands that share a name, so the right side is renamed first.
    const Node right = awayFrom(rightSource, left.attributes);
    Node node;
    node.attributes = left.attributes;
    node.attributes.insert(node.attributes.end(), right.attributes.begin(), right.attributes.end());
    node.text = left.text + " PRODUCT " + operand(right);
    node.sql = "SELECT * FROM (" + left.sql + ") CROSS JOIN (" + right.sql + ")";
    node.combination = true;
    // The loops set the defined order: all partners of the first left tuple, then those of the
    // second.
    for (const Tuple& l : left.tuples) {
      for (const Tuple& r : right.tuples) {
        Tuple tuple = l;
        tuple.insert(tuple.end(), r.begin(), r.end());
        node.tuples.push_back(tuple);
      }
    }
    return node;
  }

  Node join(const Node& left, const Node& rightSource) {
    // Shared names must agree in type; a right side where one does not is
    // renamed apart, and the join is then a product.
    Node right = rightSource;
    for (const Attr& attribute : right.attributes) {
      const int at = position(left.attributes, attribute.name);
      if (at >= 0 && left.attributes[at].type != attribute.type) {
        // The assignment replaces the vector that this loop is walking, so the break has to follow
        // at once.
        right = awayFrom(rightSource, left.attributes);
        break;
      }
    }
    Node node;
    node.attributes = left.attributes;
    // Pairs of positions, left then right, for the attributes that must agree; `others` holds the
    // right attributes that the result adds.
    std::vector<std::pair<int, int>> shared;
    std::vector<int> others;
    for (std::size_t k = 0; k < right.attributes.size(); ++k) {
      const int at = position(left.attributes, right.attributes[k].name);
      if (at >= 0) {
        shared.emplace_back(at, static_cast<int>(k));
      } else {
        others.push_back(static_cast<int>(k));
        node.attributes.push_back(right.attributes[k]);
      }
    }
    node.text = left.text + " JOIN " + operand(right);
    // NATURAL JOIN finds the shared columns by name, and with none it yields the product, as the
    // empty `shared` does below.
    node.sql = "SELECT * FROM (" + left.sql + ") NATURAL JOIN (" + right.sql + ")";
    node.combination = true;
    for (const Tuple& l : left.tuples) {
      for (const Tuple& r : right.tuples) {
        bool match = true;
        // NULL matches nothing.
        for (const auto& [lk, rk] : shared) {
          match = match && l[lk] == r[rk] && l[lk] != testing::kNullCell;
        }
        if (!match) continue;
        // Shared attributes appear once, at their place on the left; only the others come from the
        // right.
        Tuple tuple = l;
        for (int k : others) tuple.push_back(r[k]);
        node.tuples.push_back(tuple);
      }
    }
    return node;
  }

  // The counter runs on for the generator's lifetime, so a nested subquery cannot reuse, and
  // thereby hide, an alias of the query around it.
  std::string alias() { return "q" + std::to_string(aliases++); }

  static std::string joinedNames(const std::vector<std::string>& names, const std::string& glue) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : glue) + name;
    return text;
  }

  // The attributes of `left` and `right` named alike, as position pairs,
  // or nothing when one pair's types differ.
  static std::optional<std::vector<std::pair<int, int>>> sharedOf(const Node& left,
                                                                  const Node& right) {
    // An empty list, meaning no common name, is a normal answer and differs from nullopt.
    std::vector<std::pair<int, int>> shared;
    for (std::size_t k = 0; k < right.attributes.size(); ++k) {
      const int at = position(left.attributes, right.attributes[k].name);
      if (at < 0) continue;
      if (left.attributes[at].type != right.attributes[k].type) return std::nullopt;
      shared.emplace_back(at, static_cast<int>(k));
    }
    return shared;
  }

  Node semijoin(const Node& left, const Node& rightSource, bool anti) {
    Node right = rightSource;
    std::optional<std::vector<std::pair<int, int>>> shared = sharedOf(left, right);
    if (!shared) {
      // After this no name is shared, so the second sharedOf returns an empty list and `shared`
      // can be dereferenced from here on.
      right = awayFrom(rightSource, left.attributes);
      shared = sharedOf(left, right);
    }
    Node node;
    node.attributes = left.attributes;
    node.text = left.text + (anti ? " ANTIJOIN " : " SEMIJOIN ") + operand(right);
    node.combination = true;
    const std::string l = alias();
    const std::string r = alias();
    // Stays empty when no name is shared. EXISTS then only asks whether the right side has a
    // tuple, as the loop below does.
    std::string match;
    for (const auto& [lk, rk] : *shared) {
      match += (match.empty() ? " WHERE " : " AND ") + l + "." + left.attributes[lk].name + " = " +
               r + "." + right.attributes[rk].name;
    }
    node.sql = "SELECT * FROM (" + left.sql + ") AS " + l + " WHERE " + (anti ? "NOT " : "") +
               "EXISTS (SELECT 1 FROM (" + right.sql + ") AS " + r + match + ")";
    // A left tuple is kept at most once however many partners it has, and the right side adds no
    // attributes. One with a NULL in a shared attribute finds no partner, so ANTIJOIN keeps it.
    for (const Tuple& lt : left.tuples) {
      bool found = false;
      for (const Tuple& rt : right.tuples) {
        bool same = true;
        for (const auto& [lk, rk] : *shared) {
          same = same && lt[lk] == rt[rk] && lt[lk] != testing::kNullCell;
        }
        found = found || same;
      }
      if (found != anti) node.tuples.push_back(lt);
    }
    return node;
  }

  // PROJECT onto the attributes at `chosen`, in that order.
  Node projectedOnto(const Node& child, const std::vector<int>& chosen) {
    Node node;
    std::vector<std::string> names;
    for (int k : chosen) {
      node.attributes.push_back(child.attributes[k]);
      names.push_back(child.attributes[k].name);
    }
    node.text = "PROJECT ( " + joinedNames(names, " , ") + " ) " + operand(child);
    node.sql = "SELECT DISTINCT " + joinedNames(names, ", ") + " FROM (" + child.sql + ")";
    for (const Tuple& tuple : child.tuples) {
      Tuple projected;
      for (int k : chosen) projected.push_back(tuple[k]);
      if (!contains(node.tuples, projected)) node.tuples.push_back(projected);
    }
    return node;
  }

  // left DIVIDE a projection of (a selection of) left onto some of its
  // attributes; a left of one attribute is divided by nothing new.
  Node divide(const Node& left) {
    if (left.attributes.size() < 2) return left;
    std::vector<int> order;
    for (std::size_t k = 0; k < left.attributes.size(); ++k) order.push_back(static_cast<int>(k));
    std::shuffle(order.begin(), order.end(), random);
    // Takes between one attribute and all but one, so that at least one is left for the quotient.
    std::vector<int> divisorPart(order.begin(),
                                 order.begin() + 1 + pick(static_cast<int>(order.size()) - 1));
    // Projecting a selection makes the divisor smaller, at times empty, so that more quotients
    // pass.
    const Node right = projectedOnto(pick(2) == 0 ? select(left) : left, divisorPart);
    std::vector<int> quotientPart;
    // The quotient keeps the left's attribute order, while the divisor stands in shuffled order.
    for (std::size_t k = 0; k < left.attributes.size(); ++k) {
      if (std::find(divisorPart.begin(), divisorPart.end(), static_cast<int>(k)) ==
          divisorPart.end()) {
        quotientPart.push_back(static_cast<int>(k));
      }
    }
    Node node;
    std::vector<std::string> names;
    for (int k : quotientPart) {
      node.attributes.push_back(left.attributes[k]);
      names.push_back(left.attributes[k].name);
    }
    node.text = left.text + " DIVIDE " + operand(right);
    node.combination = true;
    const std::string x = alias();
    const std::string d = alias();
    const std::string y = alias();
    // Each part starts with AND, which is why the innermost query opens with WHERE 1. IS treats
    // two NULLs as equal, as the comparison of cells in the loops below does.
    std::string same;
    for (int k : quotientPart) {
      same +=
          " AND " + y + "." + left.attributes[k].name + " IS " + x + "." + left.attributes[k].name;
    }
    for (int k : divisorPart) {
      same +=
          " AND " + y + "." + left.attributes[k].name + " IS " + d + "." + left.attributes[k].name;
    }
    std::vector<std::string> selected;
    for (const std::string& name : names) selected.push_back(x + "." + name);
    // Read from the inside out: x stays when there is no divisor tuple d for which no left tuple y
    // combines the quotient of x with d.
    node.sql = "SELECT DISTINCT " + joinedNames(selected, ", ") + " FROM (" + left.sql + ") AS " +
               x + " WHERE NOT EXISTS (SELECT 1 FROM (" + right.sql + ") AS " + d +
               " WHERE NOT EXISTS (SELECT 1 FROM (" + left.sql + ") AS " + y + " WHERE 1" + same +
               "))";
    for (const Tuple& candidate : left.tuples) {
      Tuple t;
      for (int k : quotientPart) t.push_back(candidate[k]);
      if (contains(node.tuples, t)) continue;
      // Starts true, so an empty divisor lets each distinct quotient through, just as NOT EXISTS
      // over no rows does.
      bool all = true;
      for (const Tuple& u : right.tuples) {
        bool found = false;
        for (const Tuple& tuple : left.tuples) {
          bool match = true;
          for (std::size_t i = 0; i < quotientPart.size(); ++i) {
            match = match && tuple[quotientPart[i]] == t[i];
          }
          for (std::size_t i = 0; i < divisorPart.size(); ++i) {
            match = match && tuple[divisorPart[i]] == u[i];
          }
          found = found || match;
        }
        all = all && found;
      }
      if (all) node.tuples.push_back(t);
    }
    return node;
  }

  // GROUP on some attributes with a few aggregates; `atTop` allows AVG and
  // no grouping attribute at all.
  Node group(const Node& child, bool atTop) {
    std::vector<int> order;
    for (std::size_t k = 0; k < child.attributes.size(); ++k) order.push_back(static_cast<int>(k));
    std::shuffle(order.begin(), order.end(), random);
    const int least = atTop ? 0 : 1;
    // With n attributes this takes 1 to n of them, or 0 to n at the top of a tree.
    std::vector<int> grouping(
        order.begin(), order.begin() + least + pick(static_cast<int>(order.size()) - least + 1));
    struct Summary {
      std::string function;  // COUNT, SUM, AVG, MIN, MAX
      int column;            // -1 for COUNT AS
    };
    std::vector<Summary> summaries;
    // One to three summaries. They may repeat the same function and attribute, since each gets a
    // name of its own.
    for (int n = 1 + pick(3); n > 0; --n) {
      // Runs from -1, for COUNT without an attribute, to the last position.
      const int column = pick(static_cast<int>(child.attributes.size()) + 1) - 1;
      const bool number = column >= 0 && child.attributes[column].type != Type::kText;
      // The list grows with what the column allows: MIN and MAX for any type, SUM and AVG for
      // numbers only.
      std::vector<std::string> functions = {"COUNT"};
      if (column >= 0) functions.insert(functions.end(), {"MIN", "MAX"});
      if (number) functions.push_back("SUM");
      if (number && atTop) functions.push_back("AVG");
      summaries.push_back(
          {functions[static_cast<std::size_t>(pick(static_cast<int>(functions.size())))], column});
    }
    Node node;
    std::vector<std::string> names;
    std::vector<std::string> sqlColumns;
    for (int k : grouping) {
      node.attributes.push_back(child.attributes[k]);
      names.push_back(child.attributes[k].name);
      sqlColumns.push_back(child.attributes[k].name);
    }
    std::string aggregates;
    int fresh = 0;
    for (std::size_t i = 0; i < summaries.size(); ++i) {
      const Summary& summary = summaries[i];
      // A name of neither the input nor another aggregate.
      std::string name;
      do {
        name = "z" + std::to_string(fresh++);
      } while (position(child.attributes, name) >= 0);
      const std::string attribute = summary.column < 0 ? "" : child.attributes[summary.column].name;
      Type type = Type::kInteger;
      // AVG is REAL even over integers and COUNT is INTEGER even over texts; the other functions
      // take the type of their attribute.
      if (summary.function == "AVG") type = Type::kReal;
      if (summary.function != "COUNT" && summary.function != "AVG") {
        type = child.attributes[summary.column].type;
      }
      node.attributes.push_back({name, type});
      const std::string function = summary.function == "COUNT" && summary.column < 0
                                       ? "COUNT"
                                       : summary.function + " " + attribute;
      aggregates += (aggregates.empty() ? ""
                     : pick(2) == 0     ? " "
                                        : " , ") +
                    function + " AS " + name;
      // SQLite writes a REAL in 15 digits, too few to tell every double:
      // an average comes as its exact sum and count, divided here.
      std::string sqlFunction = summary.function + "(" + attribute + ")";
      if (summary.column < 0) sqlFunction = "COUNT(*)";
      if (summary.function == "AVG") {
        // Gives text such as "5/2", which canonicalReals later divides. The CASE keeps NULL for a
        // group without values, where the count would be 0.
        sqlFunction = "CASE WHEN COUNT(" + attribute + ") = 0 THEN NULL ELSE SUM(" + attribute +
                      ") || '/' || COUNT(" + attribute + ") END";
      }
      sqlColumns.push_back(sqlFunction + " AS " + name);
    }
    node.text =
        "GROUP ( " + joinedNames(names, " , ") + " ) ( " + aggregates + " ) " + operand(child);
    node.sql = "SELECT " + joinedNames(sqlColumns, ", ") + " FROM (" + child.sql + ")" +
               (grouping.empty() ? "" : " GROUP BY " + joinedNames(names, ", "));
    // The groups in order of their first tuples, then each summary.
    std::vector<Tuple> keys;
    // Points into the child's tuples, which stay unchanged and outlive this call, so nothing is
    // copied.
    std::vector<std::vector<const Tuple*>> members;
    for (const Tuple& tuple : child.tuples) {
      Tuple key;
      for (int k : grouping) key.push_back(tuple[k]);
      // Keys are compared as cells, so the tuples with NULL form one group, as under GROUP BY.
      const auto found = std::find(keys.begin(), keys.end(), key);
      if (found == keys.end()) {
        keys.push_back(key);
        members.push_back({&tuple});
      } else {
        members[static_cast<std::size_t>(found - keys.begin())].push_back(&tuple);
      }
    }
    // Without grouping attributes even an empty input gives one tuple, with counts of 0 and NULL
    // for the rest. SQL does the same when there is no GROUP BY.
    if (grouping.empty() && keys.empty()) {
      keys.emplace_back();
      members.emplace_back();
    }
    for (std::size_t g = 0; g < keys.size(); ++g) {
      Tuple tuple = keys[g];
      for (const Summary& summary : summaries) {
        // COUNT AS counts every tuple; the others skip NULL.
        std::vector<const Tuple*> rows;
        for (const Tuple* row : members[g]) {
          if (summary.column < 0 || (*row)[summary.column] != testing::kNullCell)
            rows.push_back(row);
        }
        // Must come before the check for no rows: a count over nothing is 0, not NULL.
        if (summary.function == "COUNT") {
          tuple.push_back(std::to_string(rows.size()));
          continue;
        }
        if (rows.empty()) {
          tuple.push_back(testing::kNullCell);
          continue;
        }
        const Type type = child.attributes[summary.column].type;
        // Starts at the first value and is replaced only by a strictly smaller or greater one.
        // Texts are compared by bytes and numbers by value, so that 10 is more than 2.
        const std::string* best = &(*rows.front())[summary.column];
        double sum = 0;
        for (const Tuple* row : rows) {
          const std::string& cell = (*row)[summary.column];
          if (type != Type::kText) sum += std::stod(cell);
          const bool less = type == Type::kText ? cell < *best : std::stod(cell) < std::stod(*best);
          const bool more = type == Type::kText ? cell > *best : std::stod(cell) > std::stod(*best);
          if ((summary.function == "MIN" && less) || (summary.function == "MAX" && more))
            best = &cell;
        }
        if (summary.function == "SUM") {
          // The sum is kept in a double; for integers the cast back writes it without a fraction.
          tuple.push_back(type == Type::kInteger ? std::to_string(static_cast<long long>(sum))
                                                 : realText(sum));
        } else if (summary.function == "AVG") {
          tuple.push_back(realText(sum / static_cast<double>(rows.size())));
        } else {
          tuple.push_back(*best);
        }
      }
      node.tuples.push_back(tuple);
    }
    return node;
  }

  // ORDER on one or two attributes, each way, with a LIMIT at times.
  Node order(const Node& child) {
    std::vector<int> columns;
    for (std::size_t k = 0; k < child.attributes.size(); ++k)
      columns.push_back(static_cast<int>(k));
    std::shuffle(columns.begin(), columns.end(), random);
    // One or two sort attributes, but no more than the child has.
    columns.resize(std::min<std::size_t>(columns.size(), 1 + pick(2)));
    std::vector<bool> descending;
    std::vector<std::string> terms;
    std::vector<std::string> sqlTerms;
    for (int k : columns) {
      descending.push_back(pick(2) == 0);
      const std::string& name = child.attributes[k].name;
      terms.push_back(name + (descending.back() ? " DESC" : pick(2) == 0 ? " ASC" : ""));
      // SQLite by default puts NULL first ascending and last descending, the reverse of minidb, so
      // the place of NULL is spelled out both ways.
      sqlTerms.push_back(name + (descending.back() ? " DESC NULLS FIRST" : " ASC NULLS LAST"));
    }
    Node node;
    node.attributes = child.attributes;
    node.sortKey = columns;
    node.tuples = child.tuples;
    // Tells whether `a` goes before `b`, with the first sort attribute that differs deciding.
    const auto before = [&](const Tuple& a, const Tuple& b) {
      for (std::size_t i = 0; i < columns.size(); ++i) {
        const std::string& l = a[columns[i]];
        const std::string& r = b[columns[i]];
        const bool number = child.attributes[columns[i]].type != Type::kText;
        const bool lNull = l == testing::kNullCell;
        const bool rNull = r == testing::kNullCell;
        // NULL after every value ascending, before every value descending.
        if (lNull || rNull) {
          if (lNull == rNull) continue;
          // Exactly one side is NULL here. Descending, the left goes first if it is the NULL;
          // ascending, if it is not.
          return lNull == descending[i];
        }
        if (compare(l, r, "=", number)) continue;
        // Equal values were passed over above, so flipping the result for DESC still gives a
        // strict order, which std::stable_sort requires.
        return compare(l, r, "<", number) != descending[i];
      }
      return false;
    };
    // Must be stable: ties keep the child's order, which is part of the order minidb is checked
    // for.
    std::stable_sort(node.tuples.begin(), node.tuples.end(), before);
    node.text = "ORDER ( " + joinedNames(terms, " , ") + " ) " + operand(child);
    node.sql = "SELECT * FROM (" + child.sql + ") ORDER BY " + joinedNames(sqlTerms, ", ");
    if (pick(3) != 0) {
      // From 0 up to one more than there are tuples, so both the empty result and a limit beyond
      // the end occur.
      const int limit = pick(static_cast<int>(child.tuples.size()) + 2);
      node.text = "LIMIT ( " + std::to_string(limit) + " ) " + node.text;
      node.sql += " LIMIT " + std::to_string(limit);
      // Only ever shortens: resizing to a larger limit would add empty tuples.
      if (static_cast<std::size_t>(limit) < node.tuples.size()) node.tuples.resize(limit);
    }
    return node;
  }

  // LEFT or FULL JOIN: the natural join, and what matched nothing padded
  // with NULL.
  Node outerJoin(const Node& left, const Node& rightSource, bool full) {
    Node right = rightSource;
    std::optional<std::vector<std::pair<int, int>>> shared = sharedOf(left, right);
    if (!shared) {
      right = awayFrom(rightSource, left.attributes);
      shared = sharedOf(left, right);
    }
    Node node;
    node.attributes = left.attributes;
    std::vector<int> others;
    // For each left attribute the position of its namesake on the right, or -1; needed for right
    // tuples that have no left partner to take those values from.
    std::vector<int> partnerOfLeft(left.attributes.size(), -1);
    for (const auto& [lk, rk] : *shared) partnerOfLeft[lk] = rk;
    for (std::size_t k = 0; k < right.attributes.size(); ++k) {
      if (position(left.attributes, right.attributes[k].name) < 0) {
        others.push_back(static_cast<int>(k));
        node.attributes.push_back(right.attributes[k]);
      }
    }
    node.text = left.text + (full ? " FULL JOIN " : " LEFT JOIN ") + operand(right);
    // DISTINCT matters for FULL: a left (NULL) on b and a right (NULL, NULL) on b and e do not
    // match, yet both are padded to (NULL, NULL). The contains test at the end drops the same
    // duplicate.
    node.sql = "SELECT DISTINCT * FROM (" + left.sql + ") NATURAL " + (full ? "FULL" : "LEFT") +
               " JOIN (" + right.sql + ")";
    node.combination = true;
    std::vector<bool> rightMatched(right.tuples.size(), false);
    for (const Tuple& l : left.tuples) {
      bool matched = false;
      for (std::size_t r = 0; r < right.tuples.size(); ++r) {
        bool match = true;
        for (const auto& [lk, rk] : *shared) {
          match = match && l[lk] == right.tuples[r][rk] && l[lk] != testing::kNullCell;
        }
        if (!match) continue;
        matched = true;
        rightMatched[r] = true;
        Tuple tuple = l;
        for (int k : others) tuple.push_back(right.tuples[r][k]);
        node.tuples.push_back(tuple);
      }
      if (!matched) {
        Tuple tuple = l;
        // The right's own attributes stand at the end, so lengthening the tuple fills exactly
        // those with NULL.
        tuple.resize(node.attributes.size(), testing::kNullCell);
        node.tuples.push_back(tuple);
      }
    }
    // A LEFT JOIN skips this loop altogether. For a FULL JOIN the unmatched right tuples follow
    // all the others, in the right's order.
    for (std::size_t r = 0; full && r < right.tuples.size(); ++r) {
      if (rightMatched[r]) continue;
      Tuple tuple;
      for (std::size_t k = 0; k < left.attributes.size(); ++k) {
        // An unmatched right tuple still supplies the shared attributes, and only the left's own
        // ones become NULL.
        tuple.push_back(partnerOfLeft[k] >= 0 ? right.tuples[r][partnerOfLeft[k]]
                                              : testing::kNullCell);
      }
      for (int k : others) tuple.push_back(right.tuples[r][k]);
      if (!contains(node.tuples, tuple)) node.tuples.push_back(tuple);
    }
    return node;
  }

  std::mt19937 random;
  const std::vector<Node>& relations;
  int aliases = 0;
};

// The catalog's relations: names that overlap, both types, few tuples.
struct Schema {
  std::string name;
  std::vector<Attr> attributes;
};
// A name has the same type wherever it occurs here, so clashes of type come only from names given
// within a tree. r and u have the same attributes in different orders, which tells matching by
// name from matching by position.
const std::vector<Schema> kSchemas = {
    {"r", {{"a", Type::kInteger}, {"b", Type::kText}, {"c", Type::kText}}},
    {"s", {{"b", Type::kText}, {"d", Type::kInteger}}},
    {"t", {{"a", Type::kInteger}, {"d", Type::kInteger}, {"e", Type::kReal}}},
    {"u", {{"c", Type::kText}, {"b", Type::kText}, {"a", Type::kInteger}}},
    {"v", {{"e", Type::kReal}, {"b", Type::kText}}},
};

// SQLite's rows with each REAL cell in minidb's canonical text; an
// average, written "sum/count", divided first.
Tuples canonicalReals(Tuples rows, const std::vector<Attr>& attributes) {
  for (Tuple& row : rows) {
    for (std::size_t k = 0; k < row.size() && k < attributes.size(); ++k) {
      double value = 0;
      // Only averages contain a slash: generated numbers have none, and text attributes are left
      // alone by the type checks below.
      const std::size_t slash = row[k].find('/');
      if (attributes[k].type == Type::kReal && slash != std::string::npos) {
        // Repeats the division that group makes, on the same sum and count: "5/2" becomes 2.5.
        row[k] = realText(std::stod(row[k].substr(0, slash)) / std::stod(row[k].substr(slash + 1)));
      } else if (attributes[k].type == Type::kReal &&
                 readReal(row[k], value) == RealReading::kRead) {
        row[k] = realText(value);
      }
    }
  }
  return rows;
}

// The values of the sort attributes at `key`, tuple by tuple.
Tuples sortKeys(const Tuples& tuples, const std::vector<int>& key) {
  Tuples keys;
  for (const Tuple& tuple : tuples) {
    Tuple values;
    for (int k : key) values.push_back(tuple[static_cast<std::size_t>(k)]);
    keys.push_back(values);
  }
  return keys;
}

// The tuples but those tied with the last on the sort key: the ones a LIMIT
// may cut either way.
Tuples withoutLastKey(const Tuples& tuples, const std::vector<int>& key) {
  // back() below needs at least one tuple.
  if (tuples.empty()) return tuples;
  const Tuple last = sortKeys({tuples.back()}, key).front();
  Tuples kept;
  for (const Tuple& tuple : tuples) {
    // With sort keys 1, 2, 2 only the tuple of key 1 remains. This happens without a LIMIT too, so
    // the last group is then compared by its keys alone.
    if (sortKeys({tuple}, key).front() != last) kept.push_back(tuple);
  }
  return kept;
}

// Up to `most` distinct random tuples for `schema` (possibly none).
Node makeRelationNode(const Schema& schema, std::mt19937& random, int most) {
  // The leaf of the trees: its minidb text is the bare name, and its tuples are the ones later
  // stored in both databases.
  Node node{schema.name, "SELECT * FROM " + schema.name, schema.attributes, {}, false, {}};
  const int wanted = static_cast<int>(random() % static_cast<std::uint32_t>(most + 1));
  // Duplicates are thrown away, so the attempts are capped at three for each tuple wanted; the
  // relation may end up with fewer.
  for (int attempt = 0; attempt < 3 * wanted; ++attempt) {
    Tuple tuple;
    for (const Attr& attribute : schema.attributes) {
      const std::vector<std::string>& values = valuesOf(attribute.type);
      // Now and then NULL, in every attribute.
      tuple.push_back(random() % 6 == 0 ? testing::kNullCell : values[random() % values.size()]);
    }
    if (!contains(node.tuples, tuple)) node.tuples.push_back(tuple);
    if (static_cast<int>(node.tuples.size()) == wanted) break;
  }
  return node;
}

// For each seed it fills minidb and SQLite with the same relations, then draws trees and checks
// minidb's result twice: against the reference tuples, order included, and against SQLite's rows.
TEST(ExpressionsAgainstSqliteTest, RandomTreesAgreeAndKeepTheDefinedOrder) {
  constexpr int kCatalogs = 10;
  constexpr int kTreesPerCatalog = 100;
  int nonEmpty = 0;
  for (std::uint32_t seed = 1; seed <= kCatalogs; ++seed) {
    std::mt19937 random(seed);
    std::vector<Node> relations;
    DBEngine engine;
    Sqlite sql;
    // By default SQLite's LIKE ignores case for ASCII letters, which would make "X%" match "x".
    sql.run("PRAGMA case_sensitive_like = ON");
    for (const Schema& schema : kSchemas) {
      relations.push_back(makeRelationNode(schema, random, 7));
      // Valid only within this pass, as the next push_back may move the nodes. The generator is
      // created after the loop, when the vector has its final size.
      const Node& node = relations.back();
      std::vector<testing::Column> columns;
      std::string definition;
      for (const Attr& attribute : schema.attributes) {
        // Two bytes are enough for the longest of kTexts, "xy".
        const char* type = attribute.type == Type::kInteger ? "INTEGER"
                           : attribute.type == Type::kReal  ? "REAL"
                                                            : "VARCHAR(2)";
        columns.push_back({attribute.name, type});
        definition += (definition.empty() ? "" : ", ") + attribute.name + " " +
                      (attribute.type == Type::kText ? "TEXT" : type);
      }
      // Stores the tuples in the node's order, from which the reference derives the order of all
      // its results.
      engine.createTable(testing::makeRelation(schema.name, columns, node.tuples));
      sql.run("CREATE TABLE " + schema.name + " (" + definition + ")");
      for (const Tuple& tuple : node.tuples) {
        std::string values;
        for (std::size_t k = 0; k < tuple.size(); ++k) {
          values += (k == 0 ? "" : ", ") + sqlLiteral(tuple[k], schema.attributes[k].type);
        }
        sql.run("INSERT INTO " + schema.name + " VALUES (" + values + ")");
      }
    }
    // Seeded apart from the catalog, so the trees do not follow the numbers that filled the
    // relations.
    Generator generator(seed * 7919, relations);
    for (int tree = 0; tree < kTreesPerCatalog; ++tree) {
      // Every fourth tree has one of the operators reserved for the top. Depths run from 1 to 3 in
      // both branches.
      const Node expected =
          tree % 4 == 3 ? generator.top(1 + tree % 3) : generator.expression(1 + tree % 4);
      // Adds the seed and the expression to any failure below, which is what is needed to run the
      // case again.
      SCOPED_TRACE("seed " + std::to_string(seed) + ": " + expected.text);
      std::string error;
      const std::optional<Relation> result =
          evaluateExpression(testing::expressionTokens(expected.text), engine, error);
      // Fatal, since the result is dereferenced from here on; none of the generated expressions
      // may be refused.
      ASSERT_TRUE(result) << error;
      std::vector<std::string> names;
      for (const Attr& attribute : expected.attributes) names.push_back(attribute.name);
      EXPECT_EQ(result->getAttributeNames(), names);
      const Tuples tuples = testing::tuplesOf(*result);
      // Exact, order included. The SQLite checks below do without order, or use only that of the
      // sort keys.
      EXPECT_EQ(tuples, expected.tuples);
      std::vector<std::string> sqlNames;
      const Tuples sqlTuples =
          canonicalReals(sql.query(expected.sql, {}, &sqlNames), expected.attributes);
      if (expected.sortKey.empty()) {
        // Sorting removes the order but not the repeats, so a tuple that stands twice on one side
        // still fails.
        EXPECT_EQ(sorted(tuples), sorted(sqlTuples)) << expected.sql;
      } else {
        // The sequence of keys must agree exactly. Whole tuples are then compared without the last
        // group of ties, of which the two sides may have kept different members.
        EXPECT_EQ(sortKeys(tuples, expected.sortKey), sortKeys(sqlTuples, expected.sortKey))
            << expected.sql;
        EXPECT_EQ(sorted(withoutLastKey(tuples, expected.sortKey)),
                  sorted(withoutLastKey(sqlTuples, expected.sortKey)))
            << expected.sql;
      }
      // SQLite's column names must agree in order too, which checks where joins put the right
      // side's attributes.
      EXPECT_EQ(sqlNames, names) << expected.sql;
      if (!tuples.empty()) ++nonEmpty;
    }
  }
  // The trees are not all trivially empty.
  EXPECT_GT(nonEmpty, kCatalogs * kTreesPerCatalog / 3);
}

}  // namespace
}  // namespace minidb
