/*
 * Checks parseExpression from both sides: accepted expressions by the shape of the tree they
 * build, refused ones by the exact message. expressionTokens turns a case's text into tokens,
 * parseExpression fills an Expression or an error, and treeOf flattens the Expression into one
 * line that keeps every token number. The first token of an expression has number 2 here, and the
 * end of the input is reported as ";", so expected positions are one higher than a count from the
 * expression's start.
 */
#include "grammar/Expression.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ConditionText.h"
#include "support/ExpressionTokens.h"

namespace minidb {
namespace {

using testing::expressionTokens;

// Quoted tokens get single quotes so that a value spelled like a keyword or mark stays distinct
// from the real one: 'UNION'@8 against UNION@3.
std::string shown(const Token& token) {
  return (token.quoted ? "'" + token.text + "'" : token.text) + "@" + std::to_string(token.number);
}

// The tree in prefix form with every token's number: "name@2",
// "SELECT@2[a@4 1@5 =@6](r@8)", "{r@2 UNION@3 s@4 JOIN@5 t@6}".
std::string treeOf(const Expression& expression) {
  std::string text;
  switch (expression.kind) {
    case Expression::Kind::kRelation:
      return shown(expression.token);
    case Expression::Kind::kCombination:
      // A combination is flat: n operators stand between n + 1 operands, operator i before operand
      // i + 1. at() throws if the parser breaks that count, instead of reading past the end.
      text = "{" + treeOf(expression.operands.at(0));
      for (std::size_t i = 0; i < expression.operators.size(); ++i) {
        // The operator is held twice, as an enum value and as its token; the two must name the
        // same keyword.
        EXPECT_EQ(expression.operatorTokens.at(i).text, keywordOf(expression.operators[i]));
        text += " " + shown(expression.operatorTokens.at(i)) + " " +
                treeOf(expression.operands.at(i + 1));
      }
      return text + "}";
    default:
      break;
  }
  text = shown(expression.token) + "[";
  std::string separator;
  // conditionText walks the condition and calls back for a single comparison. The operator is put
  // last however it was written, so "years 4 >" shows as "years@4 4@5 >@6".
  text += testing::conditionText(expression.condition, [](const Condition& c) {
    const Comparison& x = c.comparison;
    if (c.kind == Condition::Kind::kIsNull) {
      return shown(x.left) + " " + shown(x.op) + (c.negated ? " NOT NULL" : " NULL");
    }
    return shown(x.left) + " " + shown(x.right) + " " + (c.negated ? "NOT " : "") + shown(x.op);
  });
  // A blank is due before the first name only if the condition wrote something. In a PROJECT the
  // text still ends with "[", so the separator stays empty: "PROJECT@2[name@4 years@6]".
  if (!text.ends_with("[")) separator = " ";
  for (const Token& name : expression.names) {
    text += separator + shown(name);
    separator = " ";
  }
  // A prefix operator applies to exactly one term; a combination below it is a single operand of
  // its own.
  EXPECT_EQ(expression.operands.size(), 1u);
  return text + "](" + treeOf(expression.operands.at(0)) + ")";
}

TEST(ExpressionReaderTest, ReadsTheGrammar) {
  struct Case {
    std::string expression;
    std::string tree;
  };
  // Parentheses and commas leave no node in the tree, just a gap in the numbers: "( ( animals ) )"
  // is the plain relation animals@4.
  const Case cases[] = {
      {"animals", "animals@2"},
      {"( ( animals ) )", "animals@4"},
      // One precedence, left to right; parentheses group.
      {"a UNION b JOIN c", "{a@2 UNION@3 b@4 JOIN@5 c@6}"},
      {"a DIFFERENCE ( b INTERSECT c ) PRODUCT d",
       "{a@2 DIFFERENCE@3 {b@5 INTERSECT@6 c@7} PRODUCT@9 d@10}"},
      // A prefix operator takes the term after it, not the rest.
      {"SELECT ( kind cat = ) animals UNION b",
       "{SELECT@2[kind@4 cat@5 =@6](animals@8) UNION@9 b@10}"},
      {"SELECT ( kind cat = ) ( animals UNION b )",
       "SELECT@2[kind@4 cat@5 =@6]({animals@9 UNION@10 b@11})"},
      {"SELECT ( years 4 > name \"Joe\" != a b == ) r",
       "SELECT@2[years@4 4@5 >@6 name@7 'Joe'@8 !=@9 a@10 b@11 ==@12](r@14)"},
      // Quoted marks and keywords are values.
      {"SELECT ( a \")\" <= b \"UNION\" >= ) r",
       "SELECT@2[a@4 ')'@5 <=@6 b@7 'UNION'@8 >=@9](r@11)"},
      {"PROJECT ( name , years ) animals", "PROJECT@2[name@4 years@6](animals@8)"},
      {"PROJECT ( name years ) animals", "PROJECT@2[name@4 years@5](animals@7)"},
      {"RENAME ( a , b c ) PROJECT ( x ) SELECT ( x 1 < ) r",
       "RENAME@2[a@4 b@6 c@7](PROJECT@9[x@11](SELECT@13[x@15 1@16 <@17](r@19)))"},
      // Names are case-sensitive: lower-case keywords are names.
      {"union JOIN select", "{union@2 JOIN@3 select@4}"},
  };
  for (const Case& c : cases) {
    Expression expression;
    std::string error;
    // ASSERT, since the tree of an expression that failed to parse means nothing.
    ASSERT_TRUE(parseExpression(expressionTokens(c.expression), expression, error))
        << c.expression << ": " << error;
    EXPECT_EQ(treeOf(expression), c.tree) << c.expression;
  }
}

TEST(ExpressionReaderTest, RefusesWhatIsNotAnExpressionNamingTheToken) {
  struct Case {
    std::string expression;
    std::string error;
  };
  // The number is that of the token found where another was expected, counting every mark. In "a
  // UNION" a is 2 and UNION is 3, so the missing name is reported at 4, where the end stands as
  // ";".
  const Case cases[] = {
      {"", "expected a relation name, found \";\""},
      {")", "expected a relation name at token 2, found \")\""},
      {"a UNION", "expected a relation name at token 4, found \";\""},
      {"a UNION UNION b", "\"UNION\" is not a valid name at token 4"},
      {"\"animals\"", "expected a relation name at token 2, found the quoted value \"animals\""},
      {"9lives", "\"9lives\" is not a valid name at token 2"},
      {"a b", "expected " + testing::anOperator() + " at token 3, found \"b\""},
      {"a )", "expected " + testing::anOperator() + " at token 3, found \")\""},
      {"( a", "expected \")\" at token 4, found \";\""},
      {"( a UNION ( b )", "expected \")\" at token 8, found \";\""},
      {"SELECT a", "expected \"(\" at token 3, found \"a\""},
      // A SELECT's comparisons are read, and refused, as a WHERE clause's.
      {"SELECT ( ) r", "expected a condition at token 4, found \")\""},
      {"SELECT ( a 1 ) r", "expected an operator at token 6, found \")\""},
      {"SELECT ( a 1 \"=\" ) r", "expected an operator at token 6, found the quoted value \"=\""},
      {"SELECT ( a 1 b ) r",
       "\"b\" is not an operator at token 6: a comparison is a op b or a b op, op one of "
       "= == != <> < <= > >="},
      {"SELECT ( a 1 = r", "expected an operator at token 8, found \";\""},
      {"SELECT ( a 1 = )", "expected a relation name at token 8, found \";\""},
      {"PROJECT ( ) r", "expected an attribute name at token 4, found \")\""},
      {"PROJECT ( , a ) r", "expected an attribute name at token 4, found \",\""},
      {"PROJECT ( a , ) r", "expected an attribute name at token 6, found \")\""},
      {"PROJECT ( a , , b ) r", "expected an attribute name at token 6, found \",\""},
      {"PROJECT ( a r", "expected an attribute name at token 6, found \";\""},
      {"RENAME ( a \"b\" ) r", "expected a name at token 5, found the quoted value \"b\""},
      {"RENAME ( SELECT ) r", "\"SELECT\" is not a valid name at token 4"},
      // A keyword in another case, an operator without blanks.
      {"a union b", "expected " + testing::anOperator() +
                        " at token 3, found \"union\": keywords are upper "
                        "case (UNION)"},
      {"select ( a 1 = ) r", "expected " + testing::anOperator() + " at token 3, found \"(\""},
      {"SELECT ( kind cat = years>=4 ) t",
       "expected an operator at token 8, found \")\": put blanks around the operator in "
       "\"years>=4\" (years >= 4)"},
  };
  for (const Case& c : cases) {
    Expression expression;
    std::string error;
    EXPECT_FALSE(parseExpression(expressionTokens(c.expression), expression, error))
        << c.expression;
    EXPECT_EQ(error, c.error) << c.expression;
  }
}

TEST(ExpressionReaderTest, NestingIsBounded) {
  // Builds `depth` levels, the relation r being the innermost. Odd steps add a PROJECT and even
  // ones a parenthesis, so both kinds must count: nested(4) is "PROJECT ( a ) ( PROJECT ( a ) r
  // )". The second loop closes just the parentheses.
  const auto nested = [](int depth) {
    std::string text;
    for (int i = 1; i < depth; ++i) text += i % 2 == 0 ? "( " : "PROJECT ( a ) ";
    text += "r";
    for (int i = 1; i < depth; ++i) text += i % 2 == 0 ? " )" : "";
    return text;
  };
  Expression expression;
  std::string error;
  EXPECT_TRUE(parseExpression(expressionTokens(nested(kMaxExpressionDepth)), expression, error))
      << error;
  EXPECT_FALSE(
      parseExpression(expressionTokens(nested(kMaxExpressionDepth + 1)), expression, error));
  // rfind from position 0 finds the text only at the very start, so the token number after it is
  // left open.
  EXPECT_EQ(error.rfind("the expression nests more than 200 deep at token ", 0), 0u) << error;
  // A long chain of operators is no nesting.
  std::string chain = "r";
  for (int i = 0; i < 5000; ++i) chain += " UNION r";
  EXPECT_TRUE(parseExpression(expressionTokens(chain), expression, error)) << error;
  // 5000 operators give one node with 5001 operands. The same Expression was used by the reads
  // before, so the exact size also shows that nothing of them is left in it.
  EXPECT_EQ(expression.operands.size(), 5001u);
}

}  // namespace
}  // namespace minidb
