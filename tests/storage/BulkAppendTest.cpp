// The bulk appends that the algebra's loops use: each must equal the addCell
// calls it stands for, including when the source is the attribute itself or
// shares its cells with it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/Attribute.h"

namespace minidb {
namespace {

using Cells = std::vector<std::string>;

Attribute column(const Cells& cells) {
  Attribute attribute("Lunch", "VARCHAR(20)", false);
  for (const std::string& cell : cells) attribute.addCell(cell);
  return attribute;
}

TEST(BulkAppend, RepeatsACell) {
  Attribute attribute = column({"Taco"});
  attribute.addRepeatedCell("Pasta", 3);
  attribute.addRepeatedCell("never", 0);
  attribute.addRepeatedCell("never", -2);
  EXPECT_EQ(attribute.getValues(), (Cells{"Taco", "Pasta", "Pasta", "Pasta"}));

  // A cell of the attribute itself stays valid while the cells grow.
  attribute.addRepeatedCell(attribute.cellView(0), 2);
  EXPECT_EQ(attribute.getValues(), (Cells{"Taco", "Pasta", "Pasta", "Pasta", "Taco", "Taco"}));
}

TEST(BulkAppend, AppendsLeadingCellsPaddedWithEmptyOnes) {
  const Attribute source = column({"a", "b", "c"});
  struct Case {
    int count;
    Cells expected;
  } cases[] = {{-1, {"x"}}, {0, {"x"}}, {2, {"x", "a", "b"}}, {5, {"x", "a", "b", "c", "", ""}}};
  for (const Case& c : cases) {
    Attribute target = column({"x"});
    target.addCells(source, c.count);
    EXPECT_EQ(target.getValues(), c.expected) << "count " << c.count;
  }
}

TEST(BulkAppend, GathersRowsInTheirOrder) {
  const Attribute source = column({"a", "b", "c"});
  Attribute target = column({"x"});
  target.addCells(source, std::vector<int>{2, 0, 2, -1, 3});
  EXPECT_EQ(target.getValues(), (Cells{"x", "c", "a", "c", "", ""}));

  // Long enough that cells are asked for ahead of their turn.
  Cells many;
  std::vector<int> reversed;
  for (int i = 0; i < 100; ++i) {
    many.push_back(std::to_string(i));
    reversed.push_back(99 - i);
  }
  Attribute gathered;
  gathered.addCells(column(many), reversed);
  EXPECT_EQ(gathered.getValues(), Cells(many.rbegin(), many.rend()));
}

TEST(BulkAppend, SourceIsItselfOrShared) {
  Attribute attribute = column({"a", "b"});
  attribute.addCells(attribute, attribute.getSize());
  EXPECT_EQ(attribute.getValues(), (Cells{"a", "b", "a", "b"}));
  attribute.addCells(attribute, std::vector<int>{3, 0});
  EXPECT_EQ(attribute.getValues(), (Cells{"a", "b", "a", "b", "b", "a"}));

  // A copy shares the cells; appending to it leaves the source as it was.
  const Attribute source = column({"a", "b"});
  Attribute copy = source;
  copy.addCells(source, 2);
  copy.addCells(source, std::vector<int>{1});
  copy.addRepeatedCell("c", 1);
  EXPECT_EQ(copy.getValues(), (Cells{"a", "b", "a", "b", "b", "c"}));
  EXPECT_EQ(source.getValues(), (Cells{"a", "b"}));
}

}  // namespace
}  // namespace minidb
