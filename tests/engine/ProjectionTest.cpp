#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/DBEngine.h"
#include "engine/RelationFixtures.h"
#include "support/CapturedOutput.h"

namespace minidb {
namespace {

using testing::CapturedOutput;
using testing::Column;
using testing::contentsOf;
using testing::makeRelation;
using testing::Tuple;
using testing::Tuples;

// Two attributes are named "Lunch"; both tuples hold the same Breakfast.
const std::vector<Column> kColumns = {
    {"Breakfast", "VARCHAR(20)", true}, {"Lunch"}, {"Dinner", "INT"}, {"Lunch", "CHAR(2)"}};
const Tuples kMeals = {{"Eggs", "Soup", "Fish", "s1"}, {"Eggs", "Salad", "Rice", "s2"}};

// The input restricted to the attributes at `positions`, in that order.
testing::Contents projected(const std::string& name, const std::vector<std::size_t>& positions) {
  std::vector<Column> columns;
  for (std::size_t k : positions) columns.push_back(kColumns[k]);
  Tuples tuples;
  for (const Tuple& meal : kMeals) {
    Tuple tuple;
    for (std::size_t k : positions) tuple.push_back(meal[k]);
    tuples.push_back(tuple);
  }
  return contentsOf(name, columns, tuples);
}

TEST(ProjectionTest, TakesTheNamedAttributesInTheOrderOfTheList) {
  struct Case {
    std::vector<std::string> names;
    std::vector<std::size_t> positions;
  };
  const Case cases[] = {
      {{"Dinner", "Breakfast"}, {2, 0}},
      {{"Breakfast"}, {0}},  // tuples that become equal both stay
      {{"Dinner", "Dinner"}, {2, 2}},
      {{"Lunch"}, {1, 3}},  // every attribute of the name, side by side
      {{"Breakfast", "Lunch", "Dinner"}, {0, 1, 3, 2}},
      {{"Supper", "Dinner", "dinner"}, {2}},  // unknown names add nothing
      {{"breakfast", "Supper"}, {}},
      {{}, {}},
  };
  DBEngine engine;
  const Relation input = makeRelation("Meals", kColumns, kMeals);
  for (const Case& c : cases) {
    CapturedOutput output;
    const Relation result = engine.projection(c.names, input);
    EXPECT_EQ(contentsOf(result), projected("Meals Projection", c.positions))
        << ::testing::PrintToString(c.names);
    EXPECT_EQ(output.text(), "");
  }
  EXPECT_EQ(contentsOf(input), contentsOf("Meals", kColumns, kMeals));
}

TEST(ProjectionTest, NamesTheResultAfterTheInputEvenWhenItsNameIsEmpty) {
  DBEngine engine;
  EXPECT_EQ(engine.projection({"Dinner"}, makeRelation("", kColumns, kMeals)).getTableName(),
            " Projection");
}

}  // namespace
}  // namespace minidb
