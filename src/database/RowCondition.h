// A condition on the tuples of one relation, as WHERE ( ... ) and
// SELECT ( ... ) write it (grammar/Statement.h): comparisons (= or ==, !=
// or <>, <, <=, >, >=), IS [NOT] NULL and [NOT] LIKE, joined by NOT, AND
// and OR, in three-valued logic: a comparison with NULL is unknown, NOT
// unknown is unknown, unknown AND false is false, unknown OR true is true.
// A tuple matches when the whole condition is true.
//
// Binding reads each operand against the relation's attributes: an unquoted
// token that names an attribute is that attribute's cell, any other token a
// literal. Where a number attribute (INTEGER, REAL) takes part both sides
// compare as numbers, exactly, and a literal that is no number of the
// attribute's type is refused; a number attribute and a VARCHAR one, or two
// literals, are refused. Text compares byte by byte; VARCHAR sizes play no
// part. LIKE takes a VARCHAR attribute and a literal pattern (types/Like.h).
// Number cells are taken to be canonical (types/Values.h), so equality
// compares their texts; a cell that is no number satisfies no ordering
// comparison.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/Statement.h"
#include "storage/Relation.h"
#include "types/Values.h"

namespace minidb {

class RowCondition {
 public:
  // Binds `condition` to the attributes of `relation`. Nothing, with `error`
  // saying which comparison is wrong and why, when an operand or an operator
  // breaks the rules above. kAlways holds for every tuple.
  static std::optional<RowCondition> bind(const Condition& condition, const Relation& relation,
                                          std::string& error);

  // Whether tuple `row` of `relation` satisfies the condition (it is true,
  // not unknown). `relation` must have the attributes the condition was
  // bound to, in the same order; missing cells read as empty.
  bool holds(const Relation& relation, int row) const;

  // The rows of `relation` whose tuples satisfy the condition, increasing.
  std::vector<int> matchingRows(const Relation& relation) const;

  // An attribute that holds one value in every tuple the condition lets
  // through, as an equality with a literal pins it at the top of the
  // condition or of its AND: its position and that value (the literal in
  // the form the cells are stored in), or column -1. Valid while the
  // condition is.
  struct Pinned {
    int column = -1;
    const std::string* value = nullptr;
  };
  Pinned pinned() const;

 private:
  // Ordered so that AND is the least and OR the greatest of its operands,
  // and NOT is kTrue - truth.
  enum Truth : std::uint8_t { kFalse = 0, kUnknown = 1, kTrue = 2 };

  enum class Operator { kEqual, kNotEqual, kLess, kLessOrEqual, kGreater, kGreaterOrEqual };

  struct Operand {
    int column = -1;  // the attribute's position, or -1 for a literal
    std::string literal;
    Number number;  // the literal's value, in a number comparison
  };

  struct Node {
    Condition::Kind kind = Condition::Kind::kAlways;
    Operand left;
    Operand right;  // a comparison's right side, LIKE's pattern
    Operator op = Operator::kEqual;
    bool numbers = false;  // compared as numbers
    // Equality and inequality compare the stored texts (a literal beside an
    // attribute is then in its canonical text).
    bool textEquality = false;
    bool negated = false;      // IS NOT NULL, NOT LIKE
    bool plainPrefix = false;  // LIKE's pattern is right.literal's first prefixLength bytes, then %
    std::size_t prefixLength = 0;
    std::vector<Node> operands;
  };

  static bool bindNode(const Condition& condition, const Relation& relation, Node& node,
                       std::string& error);
  // Reads a literal beside a number attribute as a number: an integer, or
  // else a REAL literal.
  static bool readLiteralNumber(Operand& literal, const std::string& attribute, std::string& error);
  static bool bindComparison(const Condition& condition, const Relation& relation, Node& node,
                             std::string& error);
  // Whether `node` is an attribute = literal, which the column's scan finds.
  static bool isEquality(const Node& node);

  // kTrue when `op` holds for operands whose three-way order is `order`.
  static Truth ordered(Operator op, int order);
  // The truths of `read(row) op literal` (or `literal op read(row)`) for
  // rows 0 .. count - 1, numbers of one type without NULL.
  template <typename Value, typename Read>
  static void numberTruths(std::size_t count, Operator op, bool literalOnLeft, Value literal,
                           Read read, std::vector<Truth>& truths);
  // The truth of a comparison of numbers for tuple `row`.
  static Truth compareNumbersAt(const Node& node, const Relation& relation, int row);
  // The truth of `node` for tuple `row`.
  static Truth truthAt(const Node& node, const Relation& relation, int row);
  // The truth of a comparison of `node` whose two sides are `left` and
  // `right`, neither NULL.
  static Truth compare(const Node& node, std::string_view left, std::string_view right);
  // The truths of `node` for rows 0 .. truths.size() - 1, column by column.
  static void truthsOf(const Node& node, const Relation& relation, std::vector<Truth>& truths);

  Node root;
};

}  // namespace minidb
