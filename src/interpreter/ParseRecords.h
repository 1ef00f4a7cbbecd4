// Parse records: the small values in which the statement handlers hold the
// pieces of a statement they have recognised, each as text. Every text starts
// as the placeholder "~", which marks a piece not yet given; the expression
// text of PExpression alone starts empty. Records only store: they check and
// print nothing.
#pragma once

#include <string>
#include <utility>

namespace minidb {

// The name of a relation.
class PRelation {
 public:
  PRelation() = default;
  explicit PRelation(std::string text) : relationName(std::move(text)) {}
  void setPRelation(std::string text) { relationName = std::move(text); }
  std::string getName() const { return relationName; }

 private:
  std::string relationName = "~";
};

// An attribute's name, its type word ("INTEGER", or the part of a sized type
// before "(") and the size given in brackets.
class PAttribute {
 public:
  void setPAttributeName(std::string text) { attributeName = std::move(text); }
  void setPAttributeType(std::string text) { attributeType = std::move(text); }
  void setPAttributeSize(int value) { attributeSize = value; }

 private:
  std::string attributeName = "~";
  std::string attributeType = "~";
  int attributeSize = 0;
};

// One operand of a comparison.
class POperand {
 public:
  void setPOperand(std::string text) { operandText = std::move(text); }
  std::string getPOperand() const { return operandText; }

 private:
  std::string operandText = "~";
};

// A comparison operator.
class POp {
 public:
  void setPOp(std::string text) { opText = std::move(text); }
  std::string getPOp() const { return opText; }

 private:
  std::string opText = "~";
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

// The operations an expression may apply; no statement fills them yet.
struct PSelection {
  std::string selectionText = "~";
};

struct PProjection {
  std::string firstText = "~";
  std::string secondText = "~";
};

struct PRenaming {
  std::string firstText = "~";
  std::string secondText = "~";
};

struct PUnion {
  std::string firstText = "~";
  std::string secondText = "~";
};

struct PDifference {
  std::string firstText = "~";
  std::string secondText = "~";
};

struct PProduct {
  std::string firstText = "~";
  std::string secondText = "~";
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
