#include "database/RowCondition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "engine/RelationFixtures.h"
#include "support/CapturedOutput.h"

namespace minidb {
namespace {

using testing::makeRelation;

// Comparisons written as in a WHERE clause, "years 4 > name Joe =": each
// triple left, right, operator. A token written "'x'" stands for the quoted
// token "x". Tokens are numbered from 1.
std::vector<Comparison> comparisons(const std::string& text) {
  std::istringstream words(text);
  std::vector<Token> tokens;
  for (std::string word; words >> word;) {
    Token token{word, false, static_cast<int>(tokens.size()) + 1};
    if (word.size() >= 2 && word.front() == '\'' && word.back() == '\'') {
      token.text = word.substr(1, word.size() - 2);
      token.quoted = true;
    }
    tokens.push_back(token);
  }
  std::vector<Comparison> result;
  for (std::size_t i = 0; i + 2 < tokens.size(); i += 3) {
    result.push_back({tokens[i], tokens[i + 1], tokens[i + 2]});
  }
  return result;
}

class RowConditionTest : public ::testing::Test {
 protected:
  // Rows 0 .. 4.
  const Relation animals = makeRelation("animals",
                                        {{"name", "VARCHAR(10)"},
                                         {"kind", "VARCHAR(8)"},
                                         {"years", "INTEGER"},
                                         {"age", "INTEGER"},
                                         {"tag", "VARCHAR(4)"}},
                                        {{"Joe", "cat", "4", "4", "x"},
                                         {"Rex", "dog", "11", "3", "cat"},
                                         {"Tom", "cat", "-2", "-2", ""},
                                         {"Ann", "cow", "0", "9", "Ann"},
                                         {"joe", "dog", "100", "100", "name"}});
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
      {"years four >", "\"four\" is not an INTEGER (attribute years) at token 1"},
      {"years '4' >", ""},  // quoted, but still an integer
      {"'x' years =", "\"x\" is not an INTEGER (attribute years) at token 1"},
      {"years 1.5 <", "\"1.5\" is not an INTEGER (attribute years) at token 1"},
      {"years 99999999999999999999 <",
       "\"99999999999999999999\" is out of the INTEGER range (attribute years) at token 1"},
      {"years name =", "cannot compare years (INTEGER) with name (VARCHAR(10)) at token 1"},
      {"nmae Joe =", "neither \"nmae\" nor \"Joe\" is an attribute of animals at token 1"},
      {"'name' 'Joe' =", "neither \"name\" nor \"Joe\" is an attribute of animals at token 1"},
      {"kind cat = yeers 4 >", "neither \"yeers\" nor \"4\" is an attribute of animals at token 4"},
      {"kind cat <>", "\"<>\" is not an operator at token 3: the operators are = == != < <= > >="},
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
