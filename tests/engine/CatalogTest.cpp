// The engine's table catalog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/SampleTable.h"
#include "engine/DBEngine.h"
#include "support/CapturedOutput.h"

namespace minidb {
namespace {

using Names = std::vector<std::string>;

// Builds a non-key attribute holding one cell per tuple; an empty list gives a column without
// tuples.
Attribute column(std::string name, const std::vector<std::string>& cells) {
  Attribute attribute(std::move(name), "VARCHAR(20)", false);
  for (const std::string& cell : cells) attribute.addCell(cell);
  return attribute;
}

// Lists the names in the order getRelations yields them, repeated names included.
Names tableNames(const DBEngine& engine) {
  Names names;
  for (const Relation& relation : engine.getRelations()) names.push_back(relation.getTableName());
  return names;
}

TEST(Catalog, KeepsTablesOfEveryFormInOrderOfCreation) {
  testing::CapturedOutput output;
  DBEngine engine;
  EXPECT_EQ(engine.getRelations().size(), 0u);

  // The forms of createTable are a name alone, a name with attributes, and a whole relation; a
  // table made from a name alone has no attributes.
  engine.createTable("plain");
  std::vector<Attribute> attributes{column("a", {"1", "2"})};
  engine.createTable("columns", attributes);
  Relation relation("relation", {column("b", {"x"})});
  engine.createTable(relation);
  // The empty string is an ordinary name: the table is stored and can be looked up like the
  // others.
  engine.createTable("");

  EXPECT_EQ(tableNames(engine), (Names{"plain", "columns", "relation", ""}));
  // getSize counts attributes, while getTupleCount counts tuples.
  EXPECT_EQ(engine.getTableFromName("plain")->getSize(), 0);
  EXPECT_EQ(engine.getTableFromName("columns")->getTuple(1), Names{"2"});
  EXPECT_EQ(engine.getTableFromName("")->getSize(), 0);

  // The catalog keeps copies: what the caller still holds is separate.
  attributes[0].addCell("3");
  relation.insertTuple({"y"});
  // The caller's column now has three cells and its relation two tuples, yet the stored tables
  // still have two and one. Any cells shared when the tables were stored must therefore part on
  // the first change.
  EXPECT_EQ(engine.getTableFromName("columns")->getTupleCount(), 2);
  EXPECT_EQ(engine.getTableFromName("relation")->getTupleCount(), 1);
  EXPECT_EQ(output.text(), "");
}

// Creating a second table under a taken name neither fails nor replaces the first; the look-up
// returns the one created earlier.
TEST(Catalog, FindsTheEarliestTableOfAnExactName) {
  testing::CapturedOutput output;
  DBEngine engine;
  engine.createTable("MoarFood", {column("first", {})});
  engine.createTable("MoarFood", {column("second", {})});

  ASSERT_NE(engine.getTableFromName("MoarFood"), nullptr);
  EXPECT_EQ(engine.getTableFromName("MoarFood")->getAttributeNames(), Names{"first"});
  // Differing case, a trailing space, a prefix and the empty name must all miss, so names are
  // compared whole and unchanged.
  for (const char* other : {"moarfood", "MoarFood ", "Moar", ""}) {
    EXPECT_EQ(engine.getTableFromName(other), nullptr) << other;
  }
  const DBEngine& constant = engine;
  // The const and non-const look-ups must yield the same stored object, not equal copies.
  EXPECT_EQ(constant.getTableFromName("MoarFood"), engine.getTableFromName("MoarFood"));
  EXPECT_EQ(output.text(), "");
}

TEST(Catalog, ChangesThroughALookUpReachTheCatalogAndChangesToACopyDoNot) {
  DBEngine engine;
  engine.createTable("t", {column("a", {"1"})});

  // The pointer leads to the stored relation itself, so the table goes from one tuple to two.
  engine.getTableFromName("t")->insertTuple({"2"});
  EXPECT_EQ(engine.getRelations()[0].getTupleCount(), 2);

  // Declared as a vector by value, so the insertion, the renaming and the extra relation below
  // touch only this copy.
  std::vector<Relation> copy = engine.getRelations();
  copy[0].insertTuple({"3"});
  copy[0].renameAttribute("a", "b");
  copy.emplace_back("u");
  EXPECT_EQ(engine.getRelations().size(), 1u);
  EXPECT_EQ(engine.getRelations()[0].getTupleCount(), 2);
  EXPECT_EQ(engine.getRelations()[0].getAttributeNames(), Names{"a"});
}

// Callers may hold a pointer from getTableFromName across later createTable calls, so the catalog
// must not relocate its relations as it grows.
TEST(Catalog, ALookedUpTableStaysValidWhileTheCatalogGrows) {
  DBEngine engine;
  engine.createTable("first", {column("a", {"1"})});
  Relation* first = engine.getTableFromName("first");
  // The cast selects the const look-up, so that pointer is checked for staying valid too.
  const Relation* constant = static_cast<const DBEngine&>(engine).getTableFromName("first");
  ASSERT_NE(first, nullptr);

  // Enough tables, of every form, to make any contiguous storage move.
  for (int i = 0; i < 100; ++i) {
    // Each round adds three tables under one name, 300 in all, which also relies on repeated names
    // being accepted.
    const std::string name = "t" + std::to_string(i);
    engine.createTable(name);
    engine.createTable(name, {column("b", {"x"})});
    engine.createTable(Relation(name, {column("c", {"y"})}));
  }

  // Written through one old pointer, then read through the other, by a fresh look-up and through
  // getRelations: all must reach the same relation.
  first->insertTuple({"2"});
  EXPECT_EQ(constant->getTuple(1), Names{"2"});
  EXPECT_EQ(engine.getTableFromName("first"), first);
  EXPECT_EQ(engine.getRelations()[0].getTupleCount(), 2);
}

TEST(Catalog, DroppingATableMovesNoOtherAndKeepsTheirOrder) {
  DBEngine engine;
  for (const char* name : {"a", "b", "c", "d"}) engine.createTable(name, {column("x", {name})});
  // Taken before the drops: "a" and "c" both precede "d", so closing the gap by shifting elements
  // would leave this pointer on the wrong place.
  Relation* last = engine.getTableFromName("d");

  EXPECT_TRUE(engine.dropTable("a"));
  EXPECT_TRUE(engine.dropTable("c"));
  // A name that is no longer there makes dropTable return false and change nothing.
  EXPECT_FALSE(engine.dropTable("c"));

  EXPECT_EQ(engine.getTableFromName("d"), last);
  EXPECT_EQ(last->getTuple(0), Names{"d"});
  std::vector<std::string> names;
  for (const Relation& relation : engine.getRelations()) names.push_back(relation.getTableName());
  EXPECT_EQ(names, (Names{"b", "d"}));
}

// A relation can be renamed by assigning to it through the look-up's pointer, without the catalog
// being told. A look-up must therefore go by the present name and not trust one recorded at
// creation. The names run a, b, a, c at first, then a, a2, a, c, and finally a, a2, a, a.
TEST(Catalog, FindsTablesByTheirNamesAsTheyAreNow) {
  DBEngine engine;
  for (const char* name : {"a", "b", "a", "c"}) engine.createTable(name, {column("x", {name})});
  Relation* firstA = engine.getTableFromName("a");

  // A table assigned to through the look-up's pointer takes the new name.
  *engine.getTableFromName("b") = Relation("a2", {column("y", {"z"})});
  EXPECT_EQ(engine.getTableFromName("b"), nullptr);
  ASSERT_NE(engine.getTableFromName("a2"), nullptr);
  EXPECT_EQ(engine.getTableFromName("a2")->getAttributeNames(), Names{"y"});
  *engine.getTableFromName("c") = Relation("a");
  // The former "c" now bears the same name but stands last, so the earliest "a" still wins.
  EXPECT_EQ(engine.getTableFromName("a"), firstA);

  // Dropping the first of a name uncovers the next one, in creation order.
  EXPECT_TRUE(engine.dropTable("a"));
  ASSERT_NE(engine.getTableFromName("a"), nullptr);
  // The cell "a" shows that this is the table created third; the renamed last one has no
  // attributes at all.
  EXPECT_EQ(engine.getTableFromName("a")->getTuple(0), Names{"a"});
  EXPECT_TRUE(engine.dropTable("a"));
  // With two dropped, the look-up reaches the table that was "c", recognised by its lack of
  // attributes.
  EXPECT_EQ(engine.getTableFromName("a")->getSize(), 0);
  EXPECT_TRUE(engine.dropTable("a"));
  EXPECT_EQ(engine.getTableFromName("a"), nullptr);
  // Only "a2" remains, untouched by the three drops.
  EXPECT_EQ(engine.getRelations().size(), 1u);
}

TEST(Catalog, HoldsTheSampleTable) {
  DBEngine engine;
  createSampleTable(engine);
  ASSERT_EQ(engine.getRelations().size(), 1u);
  const Relation* food = engine.getTableFromName("MoarFood");
  ASSERT_NE(food, nullptr);
  EXPECT_EQ(food->getAttributeNames(), (Names{"Breakfast", "Lunch", "Dinner"}));
  // Tuple i takes cell i of each column, so these rows check that the three columns are filled in
  // step.
  EXPECT_EQ(food->getTuple(0), (Names{"Pancakes", "Turkey Sandwich", "Steak"}));
  EXPECT_EQ(food->getTuple(1), (Names{"Bacon", "Pasta Salad", "Fajitas"}));
  EXPECT_EQ(food->getTuple(2), (Names{"Eggs", "Taco", "Spaghetti"}));
  EXPECT_EQ(food->getTupleCount(), 3);
  const std::vector<Attribute>& attributes = food->attributeList();
  EXPECT_TRUE(attributes[0].isKey());
  EXPECT_FALSE(attributes[1].isKey());
  EXPECT_FALSE(attributes[2].isKey());
  for (const Attribute& attribute : attributes) EXPECT_EQ(attribute.getType(), "VARCHAR(20)");
}

}  // namespace
}  // namespace minidb
