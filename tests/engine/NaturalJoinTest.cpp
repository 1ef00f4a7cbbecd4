/*
 * Checks the natural join, both through the engine's method and through the free function
 * naturalJoinOf. Most tests build two relations, join them and compare the result whole with a
 * relation built from the expected tuples, so the result's name, its column types, its key flags
 * and the order of its cells count as well as the cells. The rest look at what such a comparison
 * cannot show: whether a result column shares its cells with an input column, and how a join too
 * large to count is refused.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Algebra.h"
#include "engine/DBEngine.h"
#include "engine/RelationFixtures.h"
#include "support/CapturedOutput.h"

namespace minidb {
namespace {

using testing::CapturedOutput;
using testing::Column;
using testing::contentsOf;
using testing::makeRelation;
using testing::Tuples;

// The shared attribute "pet" has a different type on each side, so the expected columns also
// settle which side's type the result keeps.
const std::vector<Column> kOwners = {{"owner", "VARCHAR(5)", true}, {"pet", "VARCHAR(9)"}};
const std::vector<Column> kPets = {{"pet", "VARCHAR(3)"}, {"kind", "VARCHAR(3)"}};
// The left's attributes come first with their own types and key flags, then the right's unshared
// ones. "pet" appears once, as the left's VARCHAR(9).
const std::vector<Column> kOwnersThenKind = {kOwners[0], kOwners[1], kPets[1]};

TEST(NaturalJoinTest, PairsTuplesThatAgreeOnTheSharedAttributesInTheLeftsOrder) {
  struct Case {
    std::string label;
    Tuples owners, pets, expected;
  };
  // In the exact-comparison case "rex" fails on case and "Rex " on its trailing space, while an
  // empty cell does match an empty cell. The std::string("a\0", 2) form is needed because a plain
  // literal would end at the nul and equal "a".
  const Case cases[] = {
      {"one match each",
       {{"Ann", "Rex"}, {"Bob", "Tom"}},
       {{"Tom", "cat"}, {"Rex", "dog"}},
       {{"Ann", "Rex", "dog"}, {"Bob", "Tom", "cat"}}},
      // For each left tuple, the right's matches in the right's order.
      {"several matches keep the right's order",
       {{"Ann", "Rex"}, {"Bob", "Tom"}, {"Cy", "Rex"}},
       {{"Rex", "dog"}, {"Tom", "cat"}, {"Rex", "emu"}},
       {{"Ann", "Rex", "dog"},
        {"Ann", "Rex", "emu"},
        {"Bob", "Tom", "cat"},
        {"Cy", "Rex", "dog"},
        {"Cy", "Rex", "emu"}}},
      {"unmatched tuples on both sides drop out",
       {{"Ann", "Rex"}, {"Bob", "Kit"}},
       {{"Tom", "cat"}, {"Rex", "dog"}},
       {{"Ann", "Rex", "dog"}}},
      {"cells compare exactly",
       {{"Ann", "rex"}, {"Bob", "Rex "}, {"Cy", ""}},
       {{"Rex", "dog"}, {"", "nil"}},
       {{"Cy", "", "nil"}}},
      // Around the length up to which a key is matched without its cells
      // being compared: lengths and bytes count, a nul and a high byte too.
      {"short and long keys compare exactly",
       {{"Ann", "abcdefg"},
        {"Bob", "abcdefgh"},
        {"Cy", "abcdefgi"},
        {"Di", std::string("a\0", 2)},
        {"Ed", "\xe9"}},
       {{"abcdefgi", "emu"},
        {"abcdefg", "dog"},
        {"a", "ant"},
        {std::string("a\0", 2), "nul"},
        {"\xe9", "yak"},
        {"abcdefg ", "cat"}},
       {{"Ann", "abcdefg", "dog"},
        {"Cy", "abcdefgi", "emu"},
        {"Di", std::string("a\0", 2), "nul"},
        {"Ed", "\xe9", "yak"}}},
      {"empty left", {}, {{"Rex", "dog"}}, {}},
      {"empty right", {{"Ann", "Rex"}}, {}, {}},
  };
  DBEngine engine;
  for (const Case& c : cases) {
    CapturedOutput output;
    // The inputs are named differently, and the expected contents carry the left's name.
    const Relation joined = engine.naturalJoin(makeRelation("Owners", kOwners, c.owners),
                                               makeRelation("Pets", kPets, c.pets));
    EXPECT_EQ(contentsOf(joined), contentsOf("Owners", kOwnersThenKind, c.expected)) << c.label;
    EXPECT_EQ(output.text(), "") << c.label;
  }
}

// Agreement on one shared attribute is not enough. The left's (1, q, 3) shares a = 1 with one
// right tuple and b = 3 with another, but no right tuple has both, so it drops out.
TEST(NaturalJoinTest, MatchesOnEverySharedAttributeWhereverItStands) {
  // The shared attributes stand in other orders on the two sides.
  const Relation left =
      makeRelation("L", {{"a"}, {"x"}, {"b"}}, {{"1", "p", "2"}, {"1", "q", "3"}, {"2", "r", "1"}});
  // Written in the left's order of a and b, these rows are a=1 b=2, a=2 b=1 and a=2 b=3. Matching
  // by position instead of by name would pair the wrong cells.
  const Relation right =
      makeRelation("R", {{"b"}, {"y"}, {"a"}}, {{"2", "s", "1"}, {"1", "t", "2"}, {"3", "u", "2"}});
  DBEngine engine;
  EXPECT_EQ(
      contentsOf(engine.naturalJoin(left, right)),
      contentsOf("L", {{"a"}, {"x"}, {"b"}, {"y"}}, {{"1", "p", "2", "s"}, {"2", "r", "1", "t"}}));
}

TEST(NaturalJoinTest, WithoutSharedAttributesIsTheProduct) {
  const Relation left = makeRelation("L", {{"a"}}, {{"1"}, {"2"}});
  const Relation right = makeRelation("R", {{"b"}, {"c"}}, {{"x", "y"}, {"z", "w"}});
  DBEngine engine;
  // The product is given the name "L" because the join takes its left input's name.
  EXPECT_EQ(contentsOf(engine.naturalJoin(left, right)),
            contentsOf(engine.product("L", left, right)));
  // A relation without attributes has no tuples, so the result keeps the left's column but holds
  // nothing.
  EXPECT_EQ(contentsOf(engine.naturalJoin(left, Relation("None"))), contentsOf("L", {{"a"}}, {}));
}

// Rex/dog stands twice on each side and gives 2 * 2 = 4 tuples, Tom/cat gives one, five in all.
// Equal tuples are neither merged nor moved out of the left's order.
TEST(NaturalJoinTest, WithItselfOnEveryAttributeGivesEachTupleOncePerEqualTuple) {
  const Relation pets =
      makeRelation("Pets", kPets, {{"Rex", "dog"}, {"Tom", "cat"}, {"Rex", "dog"}});
  DBEngine engine;
  EXPECT_EQ(
      contentsOf(engine.naturalJoin(pets, pets)),
      contentsOf("Pets", kPets,
                 {{"Rex", "dog"}, {"Rex", "dog"}, {"Tom", "cat"}, {"Rex", "dog"}, {"Rex", "dog"}}));
}

TEST(NaturalJoinTest, SharesTheColumnsOfASideWhoseTuplesAllStandInOrder) {
  // Each owner matches exactly one pet and the pets come in the owners'
  // order, so both sides' columns are the result's as they are.
  const Relation owners = makeRelation("Owners", kOwners, {{"Ann", "Rex"}, {"Bob", "Tom"}});
  const Relation pets = makeRelation("Pets", kPets, {{"Rex", "dog"}, {"Tom", "cat"}});
  // The free function returns an optional relation; value() throws if the join was refused, which
  // fails the test.
  const Relation joined = naturalJoinOf(owners, pets).relation.value();
  // getSize() counts attributes here: owner, pet and kind. The assertion stops the test before the
  // indexing below could run past the end.
  ASSERT_EQ(joined.getSize(), 3);
  EXPECT_TRUE(joined.attributeList()[0].sharesCellsWith(owners.attributeList()[0]));
  EXPECT_TRUE(joined.attributeList()[2].sharesCellsWith(pets.attributeList()[1]));
}

TEST(NaturalJoinTest, AJoinOfMoreTuplesThanCanBeCountedIsRefused) {
  // 46341 * 46341 tuples is just over 2147483647: every tuple matches every
  // other, through a shared attribute or none.
  constexpr int kRows = 46341;
  // Builds a one-column relation of kRows rows. With `same` every cell is "x"; otherwise each cell
  // is its row number as text.
  const auto relation = [](const std::string& name, const std::string& attribute, bool same) {
    Attribute column(attribute, "VARCHAR(5)", false);
    for (int row = 0; row < kRows; ++row) column.addCell(same ? "x" : std::to_string(row));
    return Relation(name, {column});
  };
  for (bool shared : {true, false}) {
    const Relation left = relation("L", "k", true);
    // With a shared "k", every cell on both sides is "x", so each left tuple matches each right
    // one. With "other", nothing is shared and the join becomes the product, which is just as
    // large.
    const Relation right = relation("R", shared ? "k" : "other", shared);
    // The free function reports the refusal as an empty optional, while the engine's method below
    // prints a message and still returns a relation.
    EXPECT_FALSE(naturalJoinOf(left, right).relation.has_value()) << shared;
    DBEngine engine;
    CapturedOutput output;
    const Relation refused = engine.naturalJoin(left, right);
    EXPECT_EQ(output.text(), "Failure to join: the join would hold more than 2147483647 tuples.\n");
    // The refused relation still has the attributes the join would have had, so a shared "k" is
    // listed once.
    const std::vector<std::string> names =
        shared ? std::vector<std::string>{"k"} : std::vector<std::string>{"k", "other"};
    EXPECT_EQ(refused.getAttributeNames(), names);
    EXPECT_EQ(refused.getTupleCount(), 0);
  }
}

TEST(NaturalJoinTest, LeavesItsInputsUnchanged) {
  const Tuples ownerRows = {{"Ann", "Rex"}, {"Bob", "Rex"}};
  const Relation owners = makeRelation("Owners", kOwners, ownerRows);
  const Relation pets = makeRelation("Pets", kPets, {{"Rex", "dog"}});
  DBEngine engine;
  // The result is dropped on purpose, since only the state of the input afterwards matters.
  engine.naturalJoin(owners, pets);
  EXPECT_EQ(contentsOf(owners), contentsOf("Owners", kOwners, ownerRows));
}

}  // namespace
}  // namespace minidb
