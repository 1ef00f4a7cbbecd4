// The parse records: their placeholders, setters, getters and value
// semantics.
#include "interpreter/ParseRecords.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace minidb {
namespace {

// Records are plain values, held in sequences: default-constructed, copied
// and moved, with no virtual operations.
template <typename... Records>
constexpr bool arePlainValues() {
  return ((std::is_default_constructible_v<Records> && std::is_copy_constructible_v<Records> &&
           std::is_copy_assignable_v<Records> && std::is_nothrow_move_constructible_v<Records> &&
           !std::is_polymorphic_v<Records>)&&...);
}
static_assert(arePlainValues<PRelation, PAttribute, POperand, POp, PComparison, PSelection,
                             PProjection, PRenaming, PUnion, PDifference, PProduct, PExpression>());

TEST(ParseRecords, TextsStartAsThePlaceholderAndExpressionsEmpty) {
  EXPECT_EQ(PRelation().getName(), "~");
  EXPECT_EQ(PRelation("Dogs").getName(), "Dogs");
  EXPECT_EQ(POperand().getPOperand(), "~");
  EXPECT_EQ(POp().getPOp(), "~");
  EXPECT_EQ(PExpression().getPExpression(), "");
  EXPECT_EQ(PExpression("x").getPExpression(), "x");
}

TEST(ParseRecords, SettersReplaceTheTextAndCopiesAreIndependent) {
  PRelation relation("Dogs");
  PRelation relationCopy = relation;
  relationCopy.setPRelation("Cats");
  EXPECT_EQ(relation.getName(), "Dogs");
  EXPECT_EQ(relationCopy.getName(), "Cats");

  POperand operand;
  operand.setPOperand("name");
  POperand operandCopy = operand;
  operandCopy.setPOperand("");
  EXPECT_EQ(operand.getPOperand(), "name");
  EXPECT_EQ(operandCopy.getPOperand(), "");

  POp op;
  op.setPOp("=");
  POp opCopy = op;
  opCopy.setPOp("<");
  EXPECT_EQ(op.getPOp(), "=");
  EXPECT_EQ(opCopy.getPOp(), "<");

  PExpression expression;
  expression.setPExpression(expression.getPExpression() + "r1");
  PExpression expressionCopy = expression;
  expressionCopy.setPExpression(expressionCopy.getPExpression() + "x");
  EXPECT_EQ(expression.getPExpression(), "r1");
  EXPECT_EQ(expressionCopy.getPExpression(), "r1x");
}

}  // namespace
}  // namespace minidb
