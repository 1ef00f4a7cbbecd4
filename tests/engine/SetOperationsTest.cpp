/*
 * Checks union, difference and intersection of two relations, each of which returns the first
 * relation's name, columns and tuple order. Attribute names decide whether two relations fit
 * together; types and key flags do not. If the names differ, the operation prints a failure and
 * returns the first relation unchanged. Results are compared whole through contentsOf, and the
 * captured output must stay empty when the relations fit.
 */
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

// The first relation's attributes differ from the second's in type and key
// flag only; the results keep the first's.
const std::vector<Column> kFirstColumns = {{"x", "INT", true}, {"y"}};
// Swaps the key flag to y and changes both types, so columns taken from the wrong side would show
// in the results.
const std::vector<Column> kSecondColumns = {{"x"}, {"y", "CHAR(2)", true}};

// B holds the same characters as A cut elsewhere, C differs from A in case.
const Tuple A = {"a", "b"};
const Tuple B = {"ab", ""};
const Tuple C = {"A", "b"};
// Joined without a separator, A, B and D all read "ab"; tuples have to be compared cell by cell to
// tell them apart.
const Tuple D = {"", "ab"};
// A with its cells swapped, so the position of a cell counts as well.
const Tuple E = {"b", "a"};

TEST(SetOperationsTest, UnionDifferenceAndIntersectionKeepTheFirstRelationsOrder) {
  struct Case {
    std::string label;
    Tuples first, second;
    Tuples united, difference, intersection;
  };
  // The union is the first relation whole, then each tuple of the second that is not there yet,
  // once. In "interleaved", A B A C E meets D C D A: the union adds a single D, the difference
  // loses both A's and C and leaves B E, and the intersection keeps A A C. Repeats within the
  // first relation survive; repeats in the second never add any.
  const Case cases[] = {
      {"first empty", {}, {A, B, A}, {A, B}, {}, {}},
      {"second empty", {A, B}, {}, {A, B}, {A, B}, {}},
      {"both empty", {}, {}, {}, {}, {}},
      {"the first's duplicates stay", {A, A}, {A}, {A, A}, {}, {A, A}},
      {"second inside first", {A, B, C}, {C, A}, {A, B, C}, {B}, {A, C}},
      {"case and cell bounds count", {A}, {B, C, D, A, C}, {A, B, C, D}, {}, {A}},
      {"interleaved", {A, B, A, C, E}, {D, C, D, A}, {A, B, A, C, E, D}, {B, E}, {A, A, C}},
      {"with itself", {A, B, A}, {A, B, A}, {A, B, A}, {}, {A, B, A}},
  };
  DBEngine engine;
  for (const Case& c : cases) {
    const Relation first = makeRelation("R", kFirstColumns, c.first);
    const Relation second = makeRelation("S", kSecondColumns, c.second);
    CapturedOutput output;
    EXPECT_EQ(contentsOf(engine.setUnion(first, second)), contentsOf("R", kFirstColumns, c.united))
        << c.label;
    EXPECT_EQ(contentsOf(engine.setDifference(first, second)),
              contentsOf("R", kFirstColumns, c.difference))
        << c.label;
    EXPECT_EQ(contentsOf(engine.setIntersection(first, second)),
              contentsOf("R", kFirstColumns, c.intersection))
        << c.label;
    EXPECT_EQ(output.text(), "") << c.label;
    EXPECT_EQ(contentsOf(first), contentsOf("R", kFirstColumns, c.first)) << c.label;
  }
}

TEST(SetOperationsTest, RelationsWithoutAttributesAreCompatible) {
  DBEngine engine;
  CapturedOutput output;
  // Two empty lists of names are equal, so this counts as a fit and prints no failure.
  EXPECT_EQ(contentsOf(engine.setUnion(Relation("R"), Relation("S"))), contentsOf("R", {}, {}));
  EXPECT_EQ(contentsOf(engine.setDifference(Relation("R"), Relation("S"))),
            contentsOf("R", {}, {}));
  EXPECT_EQ(contentsOf(engine.setIntersection(Relation("R"), Relation("S"))),
            contentsOf("R", {}, {}));
  EXPECT_EQ(output.text(), "");
}

TEST(SetOperationsTest, RelationsWithOtherAttributeNamesAreRefused) {
  // In turn: the same names in another order, one missing, one in another case, one too many, and
  // none at all.
  const std::vector<std::vector<Column>> otherColumns = {
      {{"y"}, {"x"}}, {{"x"}}, {{"x"}, {"Y"}}, {{"x"}, {"y"}, {"z"}}, {}};
  const Relation first = makeRelation("R", kFirstColumns, {A, B, A});
  DBEngine engine;
  for (const std::vector<Column>& columns : otherColumns) {
    // One tuple of as many "a" cells as there are columns, so that a union carried out by mistake
    // would have something to add.
    Tuples tuples = {Tuple(columns.size(), "a")};
    // Without columns the line above makes a tuple of no cells, which is dropped to leave the
    // relation empty.
    if (columns.empty()) tuples.clear();
    const Relation second = makeRelation("S", columns, tuples);
    const testing::Contents unchanged = contentsOf(first);
    CapturedOutput output;

    EXPECT_EQ(contentsOf(engine.setUnion(first, second)), unchanged);
    // Each take() is expected to give only what was printed since the last one, so every operation
    // is matched with its own message.
    EXPECT_EQ(output.take(),
              "Failure to union: the relations are not union-compatible.\n"
              "returning the first relation.\n");
    EXPECT_EQ(contentsOf(engine.setDifference(first, second)), unchanged);
    EXPECT_EQ(output.take(),
              "Failure to difference: the relations are not union-compatible.\n"
              "returning the first relation.\n");
    EXPECT_EQ(contentsOf(engine.setIntersection(first, second)), unchanged);
    EXPECT_EQ(output.take(),
              "Failure to intersect: the relations are not union-compatible.\n"
              "returning the first relation.\n");
  }
}

}  // namespace
}  // namespace minidb
