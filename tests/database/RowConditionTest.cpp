#include "database/RowCondition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "engine/RelationFixtures.h"
#include "grammar/Statement.h"
#include "support/CapturedOutput.h"

namespace minidb {
namespace {

using testing::makeRelation;

void renumber(Condition& condition, int by) {
  for (Token* token :
       {&condition.comparison.left, &condition.comparison.right, &condition.comparison.op}) {
    token->number -= by;
  }
  for (Condition& operand : condition.operands) renumber(operand, by);
}

// A condition written as in a WHERE clause, "years 4 > name Joe =" or
// "kind = cat OR years > 4", read by the statement reader; a token written
// 'x' stands for the quoted token "x". Tokens are numbered from 1, from the
// condition's first.
Condition comparisons(std::string text) {
  Statement statement;
  std::string error;
  for (char& c : text) c = c == '\'' ? '"' : c;
  const std::string where = text.empty() ? "" : " WHERE ( " + text + " )";
  EXPECT_TRUE(readStatement("DELETE FROM r" + where + " ;", statement, error)) << text << error;
  Condition condition = std::get<DeleteStatement>(statement).condition;
  // DELETE FROM r WHERE ( takes five tokens.
  renumber(condition, 5);
  return condition;
}

class RowConditionTest : public ::testing::Test {
 protected:
  // Rows 0 .. 4.
  const Relation animals = makeRelation("animals",
                                        {{"name", "VARCHAR(10)"},
                                         {"kind", "VARCHAR(8)"},
                                         {"years", "INTEGER"},
                                         {"age", "INTEGER"},
                                         {"tag", "VARCHAR(4)"},
                                         {"weight", "REAL"}},
                                        {{"Joe", "cat", "4", "4", "x", "4.5"},
                                         {"Rex", "dog", "11", "3", "cat", "0.1"},
                                         {"Tom", "cat", "-2", "-2", "", "-2"},
                                         {"Ann", "cow", "0", "9", "Ann", "9007199254740992"},
                                         {"joe", "dog", "100", "100", "name", "1e+21"}});
  testing::CapturedOutput output;  // nothing may be printed
};

TEST_F(RowConditionTest, MatchingRows) {
  struct Case {
    std::string condition;
    std::vector<int> rows;
  };
  const std::vector<Case> cases = {
      {"", {0, 1, 2, 3, 4}},
      {"kind cat =", {0, 2}},
      {"kind cat ==", {0, 2}},
      {"cat kind =", {0, 2}},  // value on the left
      {"kind cat !=", {1, 3, 4}},
      {"name Joe =", {0}},    // case matters
      {"years 4 >", {1, 4}},  // as numbers: 11 > 4, "11" < "4"
      {"years 4 >=", {0, 1, 4}},
      {"years 0 <", {2}},
      {"years -2 <=", {2}},
      {"years 004 =", {0}},  // the literal is read as a number
      {"years +4 =", {0}},
      {"years -0 =", {3}},
      {"4 years <", {1, 4}},   // literal on the left: 4 < years
      {"name Rex >", {2, 4}},  // bytes: "Tom" and "joe" after "Rex"
      {"name Rex <=", {0, 1, 3}},
      {"years age =", {0, 2, 4}},  // two attributes
      {"years age >", {1}},
      {"name tag =", {3}},  // "tag" names an attribute
      {"tag name =", {3}},
      {"tag 'name' =", {4}},          // quoted: the value name
      {"kind cat = years 0 >", {0}},  // every comparison must hold
      {"kind dog = years 50 < name R >=", {1}},
      {"tag '' =", {2}},
      {"years 9223372036854775807 >", {}},
      // Infix and postfix alike; <> is !=.
      {"kind = cat", {0, 2}},
      {"4 < years", {1, 4}},
      {"kind <> cat", {1, 3, 4}},
      // NOT binds tighter than AND, AND tighter than OR; side by side is AND.
      {"kind = cat OR years > 50", {0, 2, 4}},
      {"kind = dog AND years < 50 OR name = Ann", {1, 3}},
      {"kind = dog AND ( years < 50 OR name = joe )", {1, 4}},
      {"NOT kind = cat years > 0", {1, 4}},
      {"NOT ( kind = cat OR kind = dog )", {3}},
      {"NOT NOT kind = cow", {3}},
      {"years > 0 OR years < 0 OR age = 9", {0, 1, 2, 3, 4}},
      // LIKE: % any run, _ one character, case exact.
      {"name LIKE J%", {0}},
      {"name LIKE _o_", {0, 2, 4}},
      {"name NOT LIKE %o%", {1, 3}},
      {"tag LIKE %", {0, 1, 2, 3, 4}},
      {"tag LIKE ''", {2}},
      // Nothing is NULL here.
      {"tag IS NULL", {}},
      {"tag IS NOT NULL", {0, 1, 2, 3, 4}},
      // Numbers of both types compare exactly, whatever the literal's type.
      {"weight < 4.5", {1, 2}},
      {"weight = 4.50", {0}},
      {"weight = -2", {2}},
      {"weight > 1e20", {4}},
      {"weight = 9007199254740993", {}},  // no double holds it
      {"weight < 9007199254740993", {0, 1, 2, 3}},
      {"weight = 9007199254740992", {3}},
      {"years < 1.5", {2, 3}},
      {"years = 4.0", {0}},
      {"years < 99999999999999999999", {0, 1, 2, 3, 4}},
      {"years < weight", {0, 3, 4}},  // an INTEGER with a REAL attribute
      {"weight >= years", {0, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    std::string error;
    const std::optional<RowCondition> condition =
        RowCondition::bind(comparisons(c.condition), animals, error);
    ASSERT_TRUE(condition) << c.condition << ": " << error;
    EXPECT_EQ(condition->matchingRows(animals), c.rows) << c.condition;
    for (int row = 0; row < animals.getTupleCount(); ++row) {
      const bool expected = std::find(c.rows.begin(), c.rows.end(), row) != c.rows.end();
      EXPECT_EQ(condition->holds(animals, row), expected) << c.condition << ", row " << row;
    }
  }
  EXPECT_EQ(output.text(), "");
}

TEST_F(RowConditionTest, Refusals) {
  struct Case {
    std::string condition;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"years four >", "\"four\" is not a number (attribute years) at token 1"},
      {"years '4' >", ""},  // quoted, but still a number
      {"'x' years =", "\"x\" is not a number (attribute years) at token 1"},
      {"weight < 1e999", "\"1e999\" is out of the REAL range (attribute weight) at token 1"},
      {"weight < 1e-400", "\"1e-400\" is too close to 0 for a REAL (attribute weight) at token 1"},
      {"weight = nan", "\"nan\" is not a number (attribute weight) at token 1"},
      {"weight = name", "cannot compare weight (REAL) with name (VARCHAR(10)) at token 1"},
      {"years LIKE 1%", "LIKE needs a VARCHAR attribute, not years (INTEGER) at token 1"},
      {"name LIKE tag",
       "the pattern of LIKE is a value, not the attribute tag at token 3 (quote it for the text)"},
      {"nmae IS NULL", "\"nmae\" is not an attribute of animals at token 1"},
      {"'name' LIKE x", "\"name\" is not an attribute of animals at token 1"},
      {"kind = cat OR nmae = Joe",
       "neither \"nmae\" nor \"Joe\" is an attribute of animals at token 5"},
      {"years name =", "cannot compare years (INTEGER) with name (VARCHAR(10)) at token 1"},
      {"nmae Joe =", "neither \"nmae\" nor \"Joe\" is an attribute of animals at token 1"},
      {"'name' 'Joe' =", "neither \"name\" nor \"Joe\" is an attribute of animals at token 1"},
      {"kind cat = yeers 4 >", "neither \"yeers\" nor \"4\" is an attribute of animals at token 4"},
  };
  for (const Case& c : cases) {
    std::string error;
    const std::optional<RowCondition> condition =
        RowCondition::bind(comparisons(c.condition), animals, error);
    EXPECT_EQ(condition.has_value(), c.error.empty()) << c.condition;
    EXPECT_EQ(error, c.error) << c.condition;
  }
  EXPECT_EQ(output.text(), "");
}

// Cells that are not integers, as an unchecked relation may hold, satisfy
// no ordering and read as missing beyond a short column.
TEST_F(RowConditionTest, ForeignCells) {
  Relation ragged = makeRelation("r", {{"n", "INTEGER"}, {"t", "TEXT"}}, {{"x", "a"}, {"5", "b"}});
  ragged.getAttributeByName("t")->addCell("c");  // a cell beyond the tuple count
  std::string error;
  const std::optional<RowCondition> greater =
      RowCondition::bind(comparisons("n 0 >"), ragged, error);
  ASSERT_TRUE(greater) << error;
  EXPECT_EQ(greater->matchingRows(ragged), std::vector<int>{1});
  const std::optional<RowCondition> text = RowCondition::bind(comparisons("t b >="), ragged, error);
  ASSERT_TRUE(text) << error;
  EXPECT_EQ(text->matchingRows(ragged), std::vector<int>{1});
}

}  // namespace
}  // namespace minidb
