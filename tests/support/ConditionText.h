// A condition tree as one line of text, for tests that compare what a reader
// built: each comparison, IS NULL and LIKE as `leaf` writes it, the operands
// of an AND side by side (in parentheses when nested), "(x OR y)", "NOT x".
#pragma once

#include <functional>
#include <string>

#include "grammar/Statement.h"

namespace minidb::testing {

inline std::string conditionText(const Condition& condition,
                                 const std::function<std::string(const Condition&)>& leaf,
                                 bool nested = false) {
  std::string text;
  switch (condition.kind) {
    case Condition::Kind::kAlways:
      return "";
    case Condition::Kind::kNot:
      return "NOT " + conditionText(condition.operands.at(0), leaf, true);
    case Condition::Kind::kAnd:
    case Condition::Kind::kOr: {
      const bool all = condition.kind == Condition::Kind::kAnd;
      for (const Condition& operand : condition.operands) {
        if (!text.empty()) text += all ? " " : " OR ";
        text += conditionText(operand, leaf, true);
      }
      return nested || !all ? "(" + text + ")" : text;
    }
    default:
      return leaf(condition);
  }
}

}  // namespace minidb::testing
