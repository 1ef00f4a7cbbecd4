// Parse records: the small values in which the statement handlers hold the
// pieces of a statement they have recognised, each as text. Every text starts
// as the placeholder "~", which marks a piece not yet given; the expression
// text of PExpression alone starts empty. Records only store: they check and
// print nothing.
#pragma once

#include <string>
#include <utility>

namespace minidb {

// The text of a piece of a statement that has not been given.
inline constexpr const char* kPlaceholder = "~";

// The name of a relation.
class PRelation {
 public:
  PRelation() = default;
  explicit PRelation(std::string text) : relationName(std::move(text)) {}
  void setPRelation(std::string text) { relationName = std::move(text); }
  std::string getName() const { return relationName; }

 private:
  std::string relationName = kPlaceholder;
};

// An attribute's name, its type word ("INTEGER", or the part of a sized type
// before "(") and the size given in brackets.
class PAttribute {
 public:
  void setPAttributeName(std::string text) { attributeName = std::move(text); }
  void setPAttributeType(std::string text) { attributeType = std::move(text); }
  void setPAttributeSize(int value) { attributeSize = value; }

 private:
  std::string attributeName = kPlaceholder;
  std::string attributeType = kPlaceholder;
  int attributeSize = 0;
};

// One operand of a comparison.
class POperand {
 public:
  void setPOperand(std::string text) { operandText = std::move(text); }
  std::string getPOperand() const { return operandText; }

 private:
  std::string operandText = kPlaceholder;
};

// A comparison operator.
class POp {
 public:
  void setPOp(std::string text) { opText = std::move(text); }
  std::string getPOp() const { return opText; }

 private:
  std::string opText = kPlaceholder;
};

// A comparison: its operator, then its two operands.
class PComparison {
 public:
  void setPComparison(std::string left, std::string op, std::string right) {
    leftOperand.setPOperand(std::move(left));
    pOp.setPOp(std::move(op));
    rightOperand.setPOperand(std::move(right));
  }

 private:
  POp pOp;
  POperand leftOperand;
  POperand rightOperand;
};

// The operations an expression may apply. No statement fills them: they only
// hold their placeholders, and offer nothing but construction and copying.
class PSelection {
 private:
  std::string selectionText = kPlaceholder;
};

class PProjection {
 private:
  std::string firstText = kPlaceholder;
  std::string secondText = kPlaceholder;
};

class PRenaming {
 private:
  std::string firstText = kPlaceholder;
  std::string secondText = kPlaceholder;
};

class PUnion {
 private:
  std::string firstText = kPlaceholder;
  std::string secondText = kPlaceholder;
};

class PDifference {
 private:
  std::string firstText = kPlaceholder;
  std::string secondText = kPlaceholder;
};

class PProduct {
 private:
  std::string firstText = kPlaceholder;
  std::string secondText = kPlaceholder;
};

// A relational expression: a sub-record for an atomic relation and one for
// each operation it may apply, with the expression's text.
class PExpression {
 public:
  PExpression() = default;
  explicit PExpression(std::string text) : expressionText(std::move(text)) {}
  void setPExpression(std::string text) { expressionText = std::move(text); }
  std::string getPExpression() const { return expressionText; }

 private:
  PRelation pRelation;
  PSelection pSelection;
  PProjection pProjection;
  PRenaming pRenaming;
  PUnion pUnion;
  PDifference pDifference;
  PProduct pProduct;
  std::string expressionText;
};

}  // namespace minidb
