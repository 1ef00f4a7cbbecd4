/*
 * Checks that removing duplicates keeps the first of each group of equal tuples, in the input's
 * order. Small hand-written cases cover which tuples count as equal, a generated one covers many
 * groups, and the last two cover sharing of columns and columns of unequal length.
 */
#include <gtest/gtest.h>

#include <algorithm>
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

// "x" is declared INTEGER but mostly holds letters; the type is there only as something the result
// must keep.
const std::vector<Column> kColumns = {{"x", "INTEGER", true}, {"y"}};

// B holds A's characters cut elsewhere; C differs from A in case only.
const Tuple A = {"a", "b"};
// Joined end to end, the cells of A and B both read "ab", so a comparison that ignored where cells
// end would merge them.
const Tuple B = {"ab", ""};
const Tuple C = {"A", "b"};

TEST(RemoveDuplicatesTest, KeepsTheFirstOfEachTupleInOrder) {
  struct Case {
    std::string label;
    Tuples tuples, expected;
  };
  const Case cases[] = {
      {"empty", {}, {}},
      {"no duplicates", {A, B, C}, {A, B, C}},
      {"all equal", {A, A, A}, {A}},
      {"interleaved", {B, A, B, C, A, C, B}, {B, A, C}},
      {"cell bounds and case count", {A, B, C, B}, {A, B, C}},
  };
  DBEngine engine;
  for (const Case& c : cases) {
    CapturedOutput output;
    EXPECT_EQ(contentsOf(engine.removeDuplicates(makeRelation("R", kColumns, c.tuples))),
              contentsOf("R", kColumns, c.expected))
        << c.label;
    EXPECT_EQ(output.text(), "") << c.label;
  }
}

TEST(RemoveDuplicatesTest, ManyGroupsAmongManyTuples) {
  // Enough groups for the index to grow several times over.
  Tuples tuples;
  // Filled by a plain linear search, a slow but independent way to find the first occurrences.
  Tuples expected;
  for (int i = 0; i < 3000; ++i) {
    // The second cell is "1" or "0", so one first cell can belong to two groups: i = 1 gives ("1",
    // "0"), and i = 1001, a multiple of 7, gives ("1", "1").
    const Tuple tuple = {std::to_string(i % 1000), std::to_string(i % 7 == 0)};
    tuples.push_back(tuple);
    if (std::find(expected.begin(), expected.end(), tuple) == expected.end()) {
      expected.push_back(tuple);
    }
  }
  DBEngine engine;
  EXPECT_EQ(contentsOf(engine.removeDuplicates(makeRelation("R", kColumns, tuples))),
            contentsOf("R", kColumns, expected));
}

TEST(RemoveDuplicatesTest, SharesTheColumnsWhenNothingIsRemoved) {
  const Relation relation = makeRelation("R", kColumns, {A, B, C});
  DBEngine engine;
  const Relation result = engine.removeDuplicates(relation);
  EXPECT_TRUE(result.attributeList()[1].sharesCellsWith(relation.attributeList()[1]));
}

TEST(RemoveDuplicatesTest, ARaggedRelationReadsMissingCellsAsEmpty) {
  Attribute x("x", "", false);
  Attribute y("y", "", false);
  for (const char* cell : {"a", "a", "b"}) x.addCell(cell);
  // Only the first tuple has a stored "y". The second "a" tuple reads its missing cell as empty,
  // equals the first and is removed.
  y.addCell("");
  DBEngine engine;
  EXPECT_EQ(contentsOf(engine.removeDuplicates(Relation("R", {x, y}))),
            contentsOf("R", {{"x", ""}, {"y", ""}}, {{"a", ""}, {"b", ""}}));
}

}  // namespace
}  // namespace minidb
