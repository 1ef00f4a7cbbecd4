/*
 * Checks the engine's product of two relations: the order of its tuples and attributes, inputs
 * that lack tuples or attributes, names used on both sides, and a result too large to count. Each
 * result is compared whole with contents built from a description, and the captured output shows
 * whether the engine printed anything.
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
using testing::Tuples;

// Both descriptions have an "id", but with different types, so a test can tell which side a result
// column came from.
const std::vector<Column> kPeople = {{"id", "INT", true}, {"name"}};
const Tuples kPeopleRows = {{"1", "Ann"}, {"2", "Bob"}, {"3", "Cy"}};
const std::vector<Column> kPets = {{"id", "CHAR(1)", true}};
const Tuples kPetsRows = {{"c"}, {"d"}};

TEST(ProductTest, CombinesEachTupleOfTheFirstWithEachOfTheSecondInOrder) {
  struct Case {
    std::string label;
    Relation first;
    Relation second;
    testing::Contents expected;
  };
  const Relation people = makeRelation("People", kPeople, kPeopleRows);
  const Relation pets = makeRelation("Pets", kPets, kPetsRows);
  const std::vector<Column> peopleTwice = {kPeople[0], kPeople[1], kPeople[0], kPeople[1]};
  // The first relation varies slowest: 3 people and 2 pets give 6 tuples, both pets for Ann before
  // any for Bob. A side without tuples or without attributes leaves the product empty, yet the
  // attributes of both sides remain.
  const Case cases[] = {
      {"people x pets", people, pets,
       contentsOf("Owners", {kPeople[0], kPeople[1], kPets[0]},
                  {{"1", "Ann", "c"},
                   {"1", "Ann", "d"},
                   {"2", "Bob", "c"},
                   {"2", "Bob", "d"},
                   {"3", "Cy", "c"},
                   {"3", "Cy", "d"}})},
      {"pets x people", pets, people,
       contentsOf("Owners", {kPets[0], kPeople[0], kPeople[1]},
                  {{"c", "1", "Ann"},
                   {"c", "2", "Bob"},
                   {"c", "3", "Cy"},
                   {"d", "1", "Ann"},
                   {"d", "2", "Bob"},
                   {"d", "3", "Cy"}})},
      {"with itself", makeRelation("P", kPeople, {{"1", "Ann"}, {"2", "Bob"}}),
       makeRelation("P", kPeople, {{"1", "Ann"}, {"2", "Bob"}}),
       contentsOf("Owners", peopleTwice,
                  {{"1", "Ann", "1", "Ann"},
                   {"1", "Ann", "2", "Bob"},
                   {"2", "Bob", "1", "Ann"},
                   {"2", "Bob", "2", "Bob"}})},
      {"second without tuples", people, makeRelation("Pets", kPets, {}),
       contentsOf("Owners", {kPeople[0], kPeople[1], kPets[0]}, {})},
      {"second without attributes", people, Relation("None"), contentsOf("Owners", kPeople, {})},
      {"first without attributes", Relation("None"), pets, contentsOf("Owners", kPets, {})},
      {"neither with attributes", Relation("None"), Relation("Nothing"),
       contentsOf("Owners", {}, {})},
  };
  DBEngine engine;
  for (const Case& c : cases) {
    CapturedOutput output;
    EXPECT_EQ(contentsOf(engine.product("Owners", c.first, c.second)), c.expected) << c.label;
    EXPECT_EQ(output.text(), "") << c.label;
  }
  // The same two relations went into several of the cases, so this also shows that the products
  // left the first one as it was.
  EXPECT_EQ(contentsOf(people), contentsOf("People", kPeople, kPeopleRows));
}

// The two "id" attributes are neither merged nor renamed, unlike the shared attributes of a
// natural join.
TEST(ProductTest, KeepsNamesThatBothRelationsUseAndFindsTheFirstByName) {
  DBEngine engine;
  Relation result = engine.product("", makeRelation("People", kPeople, kPeopleRows),
                                   makeRelation("Pets", kPets, kPetsRows));
  EXPECT_EQ(result.getTableName(), "");
  EXPECT_EQ(result.getAttributeNames(), (std::vector<std::string>{"id", "name", "id"}));
  const Attribute* id = result.getAttributeByName("id");
  // The pointer is dereferenced next, so a failed lookup has to end the test here.
  ASSERT_NE(id, nullptr);
  // INT is the type of the id in People; CHAR(1) would mean that the lookup had found the one from
  // Pets.
  EXPECT_EQ(id->getType(), "INT");
}

// A product beyond the 32-bit tuple count cannot be held; it comes back with
// its attributes and no tuples.
TEST(ProductTest, RefusesMoreTuplesThanACountCanHold) {
  Attribute column("n", "TEXT", false);
  for (int row = 0; row < 46341; ++row) column.addCell("");  // 46341 squared > 2^31 - 1
  const Relation large("Large", {column});
  DBEngine engine;
  CapturedOutput output;
  // One relation serves as both sides, so only 46341 cells are built to ask for 2147488281 tuples.
  EXPECT_EQ(contentsOf(engine.product("Square", large, large)),
            contentsOf("Square", {{"n"}, {"n"}}, {}));
  EXPECT_EQ(output.text(),
            "Failure to multiply: the product would hold more than 2147483647 tuples.\n");
}

}  // namespace
}  // namespace minidb
