// A condition on the tuples of one relation, as WHERE ( ... ) and
// SELECT ( ... ) write it: comparisons that must all hold, each of two
// operands and an operator (= or ==, !=, <, <=, >, >=).
//
// Binding reads each operand against the relation's attributes: an unquoted
// token that names an attribute is that attribute's cell, any other token a
// literal. Where an INTEGER attribute takes part both sides compare as
// integers, and a literal that is not an integer is refused; two attributes
// of different types, or two literals, are refused. Attributes of any other
// type text compare as text, byte by byte; VARCHAR sizes play no part.
// INTEGER cells are taken to be canonical (types/Values.h), so equality
// compares their texts; a cell that is not an integer satisfies no ordering
// comparison.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "grammar/Statement.h"
#include "storage/Relation.h"

namespace minidb {

class RowCondition {
 public:
  // Binds `comparisons` to the attributes of `relation`. Nothing, with
  // `error` saying which comparison is wrong and why, when an operand or an
  // operator breaks the rules above. An empty list holds for every tuple.
  static std::optional<RowCondition> bind(const std::vector<Comparison>& comparisons,
                                          const Relation& relation, std::string& error);

  // Whether tuple `row` of `relation` satisfies every comparison.
  // `relation` must have the attributes the condition was bound to, in the
  // same order; missing cells read as empty.
  bool holds(const Relation& relation, int row) const;

  // The rows of `relation` whose tuples satisfy the condition, increasing.
  std::vector<int> matchingRows(const Relation& relation) const;

  // An attribute that holds one value in every tuple the condition lets
  // through, as an equality with a literal pins it: its position and that
  // value (the literal in the form the cells are stored in), or column -1.
  // Valid while the condition is.
  struct Pinned {
    int column = -1;
    const std::string* value = nullptr;
  };
  Pinned pinned() const;

 private:
  enum class Operator { kEqual, kNotEqual, kLess, kLessOrEqual, kGreater, kGreaterOrEqual };

  struct Operand {
    int column = -1;  // the attribute's position, or -1 for a literal
    std::string literal;
    std::int64_t number = 0;  // the literal's value, in an integer comparison
  };

  struct Bound {
    Operand left;
    Operand right;
    Operator op = Operator::kEqual;
    bool integer = false;
  };

  // The outcome of `op` for operands whose three-way order is `order`.
  static bool ordered(Operator op, int order);
  bool test(const Bound& comparison, const Relation& relation, int row) const;
  // Keeps the rows of `rows` that satisfy `comparison`.
  void filter(const Bound& comparison, const Relation& relation, std::vector<int>& rows) const;

  std::vector<Bound> comparisons;
};

}  // namespace minidb
