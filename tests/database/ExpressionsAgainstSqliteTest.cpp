// Relation expressions checked against SQLite: seeded random expression
// trees over a few small relations whose attribute names overlap, each also
// written as SQL (SELECT DISTINCT, WHERE, UNION, EXCEPT, INTERSECT, NATURAL
// JOIN, CROSS JOIN) and run on the same tables. The two results must hold
// the same tuples; and minidb's tuples must stand in the defined order,
// which a plain reference evaluation of the same tree, built alongside it,
// spells out tuple by tuple.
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

namespace minidb {
namespace {

using testing::sorted;
using testing::Sqlite;
using testing::Tuple;
using testing::Tuples;

// Small alphabets, so that equal cells, tuples and matches are common; 10
// and 2 order differently as numbers and as text, "X" and "x" differ in case.
const std::vector<std::string> kNumbers = {"-1", "0", "2", "10"};
const std::vector<std::string> kTexts = {"", "x", "X", "xy"};
const std::vector<std::string> kOperators = {"=", "!=", "<", "<=", ">", ">="};

struct Attr {
  std::string name;
  bool integer = false;
};

// One expression, as minidb and SQL write it, with its attributes and its
// tuples in the defined order.
struct Node {
  std::string text;
  std::string sql;
  std::vector<Attr> attributes;
  Tuples tuples;
  bool combination = false;  // "l op r": needs parentheses as an operand on the right
};

bool contains(const Tuples& tuples, const Tuple& tuple) {
  return std::find(tuples.begin(), tuples.end(), tuple) != tuples.end();
}

int position(const std::vector<Attr>& attributes, const std::string& name) {
  for (std::size_t k = 0; k < attributes.size(); ++k) {
    if (attributes[k].name == name) return static_cast<int>(k);
  }
  return -1;
}

bool compare(const std::string& left, const std::string& right, const std::string& op,
             bool integer) {
  const int order = integer ? (std::stoll(left) < std::stoll(right)   ? -1
                               : std::stoll(left) > std::stoll(right) ? 1
                                                                      : 0)
                            : left.compare(right);
  if (op == "=") return order == 0;
  if (op == "!=") return order != 0;
  if (op == "<") return order < 0;
  if (op == "<=") return order <= 0;
  if (op == ">") return order > 0;
  return order >= 0;
}

std::string sqlLiteral(const std::string& value, bool integer) {
  return integer ? value : "'" + value + "'";
}

class Generator {
 public:
  Generator(std::uint32_t seed, const std::vector<Node>& catalog)
      : random(seed), relations(catalog) {}

  Node expression(int depth) {
    const int choice = depth <= 0 ? 0 : pick(9);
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
        return product(expression(depth - 1), expression(depth - 1));
      default:
        return join(expression(depth - 1), expression(depth - 1));
    }
  }

 private:
  int pick(int count) { return static_cast<int>(random() % static_cast<std::uint32_t>(count)); }

  // An operand after a prefix operator or on the right of one.
  std::string operand(const Node& node) {
    return node.combination || pick(4) == 0 ? "( " + node.text + " )" : node.text;
  }

  Node select(const Node& child) {
    Node node;
    node.attributes = child.attributes;
    std::vector<std::string> sqlConditions;
    std::string comparisons;
    struct Test {
      int left, right;  // attribute positions, -1 for the literal
      std::string literal, op;
      bool literalOnLeft;
    };
    std::vector<Test> tests;
    for (int n = 1 + pick(2); n > 0; --n) {
      Test test{pick(static_cast<int>(child.attributes.size())), -1, "", kOperators[pick(6)],
                pick(2) == 0};
      const bool integer = child.attributes[test.left].integer;
      for (std::size_t k = 0; k < child.attributes.size(); ++k) {
        if (static_cast<int>(k) != test.left && child.attributes[k].integer == integer &&
            pick(3) == 0) {
          test.right = static_cast<int>(k);
        }
      }
      const std::vector<std::string>& values = integer ? kNumbers : kTexts;
      test.literal = values[static_cast<std::size_t>(pick(static_cast<int>(values.size())))];
      const std::string leftName = child.attributes[test.left].name;
      std::string other;
      std::string otherSql;
      if (test.right >= 0) {
        other = otherSql = child.attributes[test.right].name;
      } else {
        other = integer && pick(2) == 0 ? test.literal : "\"" + test.literal + "\"";
        otherSql = sqlLiteral(test.literal, integer);
      }
      if (test.right < 0 && test.literalOnLeft) {
        comparisons += " " + other + " " + leftName + " " + test.op;
        sqlConditions.push_back(otherSql + " " + (test.op == "=" ? "==" : test.op) + " " +
                                leftName);
      } else {
        comparisons += " " + leftName + " " + other + " " + test.op;
        sqlConditions.push_back(leftName + " " + test.op + " " + otherSql);
      }
      tests.push_back(test);
    }
    node.text = "SELECT (" + comparisons + " ) " + operand(child);
    std::string where;
    for (const std::string& condition : sqlConditions) {
      where += (where.empty() ? "" : " AND ") + condition;
    }
    node.sql = "SELECT DISTINCT * FROM (" + child.sql + ") WHERE " + where;
    for (const Tuple& tuple : child.tuples) {
      bool holds = true;
      for (const Test& test : tests) {
        const bool integer = child.attributes[test.left].integer;
        const std::string& cell = tuple[test.left];
        const std::string& other = test.right >= 0 ? tuple[test.right] : test.literal;
        holds = holds &&
                (test.right < 0 && test.literalOnLeft ? compare(other, cell, test.op, integer)
                                                      : compare(cell, other, test.op, integer));
      }
      if (holds) node.tuples.push_back(tuple);
    }
    return node;
  }

  Node project(const Node& child) {
    std::vector<int> chosen;
    for (std::size_t k = 0; k < child.attributes.size(); ++k) chosen.push_back(static_cast<int>(k));
    std::shuffle(chosen.begin(), chosen.end(), random);
    chosen.resize(static_cast<std::size_t>(1 + pick(static_cast<int>(chosen.size()))));
    Node node;
    std::string names;
    std::string columns;
    for (int k : chosen) {
      node.attributes.push_back(child.attributes[k]);
      names += (names.empty() || pick(2) == 0 ? " " : " , ") + child.attributes[k].name;
      columns += (columns.empty() ? "" : ", ") + child.attributes[k].name;
    }
    node.text = "PROJECT (" + names + " ) " + operand(child);
    node.sql = "SELECT DISTINCT " + columns + " FROM (" + child.sql + ")";
    for (const Tuple& tuple : child.tuples) {
      Tuple projected;
      for (int k : chosen) projected.push_back(tuple[k]);
      if (!contains(node.tuples, projected)) node.tuples.push_back(projected);
    }
    return node;
  }

  // New names for every attribute, from a small pool, so that renamed
  // relations meet their sources again in joins and products.
  Node rename(const Node& child) {
    std::vector<std::string> pool = {"a", "b", "c", "d", "e", "f"};
    std::shuffle(pool.begin(), pool.end(), random);
    for (std::size_t k = pool.size(); k < child.attributes.size(); ++k) {
      pool.push_back("n" + std::to_string(k));
    }
    return renamedTo(
        child, std::vector<std::string>(pool.begin(), pool.begin() + static_cast<std::ptrdiff_t>(
                                                                         child.attributes.size())));
  }

  Node renamedTo(const Node& child, const std::vector<std::string>& names) {
    Node node;
    std::string list;
    std::string columns;
    for (std::size_t k = 0; k < names.size(); ++k) {
      node.attributes.push_back({names[k], child.attributes[k].integer});
      list += " " + names[k];
      columns += (columns.empty() ? "" : ", ") + child.attributes[k].name + " AS " + names[k];
    }
    node.text = "RENAME (" + list + " ) " + operand(child);
    node.sql = "SELECT " + columns + " FROM (" + child.sql + ")";
    node.tuples = child.tuples;
    return node;
  }

  static bool sameTypes(const Node& left, const Node& right) {
    if (left.attributes.size() != right.attributes.size()) return false;
    for (std::size_t k = 0; k < left.attributes.size(); ++k) {
      if (left.attributes[k].integer != right.attributes[k].integer) return false;
    }
    return true;
  }

  Node setOperation(const Node& left, int depth) {
    // A right operand of the left's types: drawn a few times, else the
    // left itself, filtered.
    std::optional<Node> right;
    for (int attempt = 0; attempt < 8 && !right; ++attempt) {
      Node candidate = expression(depth - 1);
      if (sameTypes(left, candidate)) right = candidate;
    }
    if (!right) right = select(left);
    const int kind = pick(3);
    const char* keyword[] = {"UNION", "DIFFERENCE", "INTERSECT"};
    const char* sqlKeyword[] = {"UNION", "EXCEPT", "INTERSECT"};
    Node node;
    node.attributes = left.attributes;
    node.text = left.text + " " + keyword[kind] + " " + operand(*right);
    node.sql = "SELECT * FROM (" + left.sql + ") " + sqlKeyword[kind] + " SELECT * FROM (" +
               right->sql + ")";
    node.combination = true;
    if (kind == 0) {
      node.tuples = left.tuples;
      for (const Tuple& tuple : right->tuples) {
        if (!contains(node.tuples, tuple)) node.tuples.push_back(tuple);
      }
    } else {
      for (const Tuple& tuple : left.tuples) {
        if (contains(right->tuples, tuple) == (kind == 2)) node.tuples.push_back(tuple);
      }
    }
    return node;
  }

  // `right` renamed so that none of its names is one of `taken`: those
  // that are, and only those, take fresh names.
  Node awayFrom(const Node& right, const std::vector<Attr>& taken) {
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
      do {
        name = "q" + std::to_string(fresh++);
      } while (position(taken, name) >= 0 || position(right.attributes, name) >= 0);
      names.push_back(name);
    }
    return clash ? renamedTo(right, names) : right;
  }

  Node product(const Node& left, const Node& rightSource) {
    const Node right = awayFrom(rightSource, left.attributes);
    Node node;
    node.attributes = left.attributes;
    node.attributes.insert(node.attributes.end(), right.attributes.begin(), right.attributes.end());
    node.text = left.text + " PRODUCT " + operand(right);
    node.sql = "SELECT * FROM (" + left.sql + ") CROSS JOIN (" + right.sql + ")";
    node.combination = true;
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
      if (at >= 0 && left.attributes[at].integer != attribute.integer) {
        right = awayFrom(rightSource, left.attributes);
        break;
      }
    }
    Node node;
    node.attributes = left.attributes;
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
    node.sql = "SELECT * FROM (" + left.sql + ") NATURAL JOIN (" + right.sql + ")";
    node.combination = true;
    for (const Tuple& l : left.tuples) {
      for (const Tuple& r : right.tuples) {
        bool match = true;
        for (const auto& [lk, rk] : shared) match = match && l[lk] == r[rk];
        if (!match) continue;
        Tuple tuple = l;
        for (int k : others) tuple.push_back(r[k]);
        node.tuples.push_back(tuple);
      }
    }
    return node;
  }

  std::mt19937 random;
  const std::vector<Node>& relations;
};

// The catalog's relations: names that overlap, both types, few tuples.
struct Schema {
  std::string name;
  std::vector<Attr> attributes;
};
const std::vector<Schema> kSchemas = {
    {"r", {{"a", true}, {"b", false}, {"c", false}}},
    {"s", {{"b", false}, {"d", true}}},
    {"t", {{"a", true}, {"d", true}}},
    {"u", {{"c", false}, {"b", false}, {"a", true}}},
};

// Up to `most` distinct random tuples for `schema` (possibly none).
Node makeRelationNode(const Schema& schema, std::mt19937& random, int most) {
  Node node{schema.name, "SELECT * FROM " + schema.name, schema.attributes, {}, false};
  const int wanted = static_cast<int>(random() % static_cast<std::uint32_t>(most + 1));
  for (int attempt = 0; attempt < 3 * wanted; ++attempt) {
    Tuple tuple;
    for (const Attr& attribute : schema.attributes) {
      const std::vector<std::string>& values = attribute.integer ? kNumbers : kTexts;
      tuple.push_back(values[random() % values.size()]);
    }
    if (!contains(node.tuples, tuple)) node.tuples.push_back(tuple);
    if (static_cast<int>(node.tuples.size()) == wanted) break;
  }
  return node;
}

TEST(ExpressionsAgainstSqliteTest, RandomTreesAgreeAndKeepTheDefinedOrder) {
  constexpr int kCatalogs = 10;
  constexpr int kTreesPerCatalog = 50;
  int nonEmpty = 0;
  for (std::uint32_t seed = 1; seed <= kCatalogs; ++seed) {
    std::mt19937 random(seed);
    std::vector<Node> relations;
    DBEngine engine;
    Sqlite sql;
    for (const Schema& schema : kSchemas) {
      relations.push_back(makeRelationNode(schema, random, 7));
      const Node& node = relations.back();
      std::vector<testing::Column> columns;
      std::string definition;
      for (const Attr& attribute : schema.attributes) {
        columns.push_back({attribute.name, attribute.integer ? "INTEGER" : "VARCHAR(2)"});
        definition += (definition.empty() ? "" : ", ") + attribute.name +
                      (attribute.integer ? " INTEGER" : " TEXT");
      }
      engine.createTable(testing::makeRelation(schema.name, columns, node.tuples));
      sql.run("CREATE TABLE " + schema.name + " (" + definition + ")");
      for (const Tuple& tuple : node.tuples) {
        std::string values;
        for (std::size_t k = 0; k < tuple.size(); ++k) {
          values += (k == 0 ? "" : ", ") + sqlLiteral(tuple[k], schema.attributes[k].integer);
        }
        sql.run("INSERT INTO " + schema.name + " VALUES (" + values + ")");
      }
    }
    Generator generator(seed * 7919, relations);
    for (int tree = 0; tree < kTreesPerCatalog; ++tree) {
      const Node expected = generator.expression(1 + tree % 4);
      SCOPED_TRACE("seed " + std::to_string(seed) + ": " + expected.text);
      std::string error;
      const std::optional<Relation> result =
          evaluateExpression(testing::expressionTokens(expected.text), engine, error);
      ASSERT_TRUE(result) << error;
      std::vector<std::string> names;
      for (const Attr& attribute : expected.attributes) names.push_back(attribute.name);
      EXPECT_EQ(result->getAttributeNames(), names);
      const Tuples tuples = testing::tuplesOf(*result);
      EXPECT_EQ(tuples, expected.tuples);
      std::vector<std::string> sqlNames;
      EXPECT_EQ(sorted(tuples), sorted(sql.query(expected.sql, {}, &sqlNames))) << expected.sql;
      EXPECT_EQ(sqlNames, names) << expected.sql;
      if (!tuples.empty()) ++nonEmpty;
    }
  }
  // The trees are not all trivially empty.
  EXPECT_GT(nonEmpty, kCatalogs * kTreesPerCatalog / 3);
}

}  // namespace
}  // namespace minidb
