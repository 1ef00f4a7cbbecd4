// A library user's attempts to get around the statements, through the
// installed headers alone: none of them reaches the catalog's relations.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "database/Database.h"
#include "storage/Attribute.h"
#include "storage/Relation.h"

namespace minidb {
namespace {

// What a relation holds, tuple by tuple.
std::vector<std::vector<std::string>> tuplesOf(const Relation& relation) {
  std::vector<std::vector<std::string>> tuples;
  for (int row = 0; row < relation.getTupleCount(); ++row) tuples.push_back(relation.getTuple(row));
  return tuples;
}

// The interface hands out the catalog's relations for reading only.
static_assert(
    std::is_same_v<decltype(std::declval<const Database&>().findRelation("")), const Relation*>);
template <typename D>
concept HandsOutAnEngine = requires(D& database) {
  database.engine();
};
static_assert(!HandsOutAnEngine<Database>);

class PublicInterfaceTest : public ::testing::Test {
 protected:
  PublicInterfaceTest() {
    for (const char* line :
         {"CREATE TABLE t ( k INTEGER , v VARCHAR(3) ) PRIMARY KEY ( k ) ;",
          "INSERT INTO t VALUES FROM ( 1 , a ) ;", "INSERT INTO t VALUES FROM ( 2 , b ) ;"}) {
      EXPECT_TRUE(database.execute(line).succeeded) << line;
    }
  }

  // The catalog's t is as created, and its key still holds.
  void expectUnbroken() {
    ASSERT_NE(database.findRelation("t"), nullptr);
    EXPECT_EQ(tuplesOf(*database.findRelation("t")), kTuples);
    EXPECT_EQ(database.execute("INSERT INTO t VALUES FROM ( 1 , z ) ;").error,
              "t already holds the key k = 1");
  }

  const std::vector<std::vector<std::string>> kTuples = {{"1", "a"}, {"2", "b"}};
  Database database;
};

TEST_F(PublicInterfaceTest, ACopyOfARelationChangesOnlyItself) {
  Relation copy = *database.findRelation("t");
  copy.insertTuple({"1", "dup"});                  // a second tuple with key 1
  copy.attributeAt(0)->setCell(1, "four");         // not an INTEGER
  copy.findAttribute("v")->setCell(0, "toolong");  // longer than VARCHAR(3)
  expectUnbroken();

  ExecuteResult shown = database.execute("SHOW t ;");
  ASSERT_TRUE(shown.shown.has_value());
  shown.shown->attributeAt(0)->setCell(0, "2");
  shown.shown->removeTuple(1);
  expectUnbroken();
}

TEST_F(PublicInterfaceTest, AddRelationChecksWhatItEntersAndKeepsItsOwnCopy) {
  Relation copy = *database.findRelation("t");
  copy.insertTuple({"1", "dup"});
  EXPECT_EQ(database.addRelation(copy).error, "a relation named t already exists");

  const struct Case {
    std::vector<std::string> tuple;
    std::string error;
  } cases[] = {
      {{"1", "dup"}, "two tuples of u have the key k = 1"},
      {{"four", "x"}, "\"four\" is not an INTEGER (attribute k)"},
      {{"3", "toolong"}, "\"toolong\" is longer than 3 bytes (attribute v VARCHAR(3))"},
  };
  for (const Case& c : cases) {
    Relation u("u", database.findRelation("t")->attributeList());
    u.insertTuple(c.tuple);
    EXPECT_EQ(database.addRelation(u).error, c.error) << c.tuple[0];
  }
  EXPECT_EQ(database.findRelation("u"), nullptr);

  // What was entered is the catalog's own: changing the caller's relation
  // afterwards changes nothing inside.
  Relation u("u", {Attribute("k", "INTEGER", true), Attribute("v", "VARCHAR(3)", false)});
  u.insertTuple({"1", "a"});
  ASSERT_TRUE(database.addRelation(u).succeeded);
  u.insertTuple({"1", "dup"});
  u.attributeAt(0)->setCell(0, "four");
  EXPECT_EQ(tuplesOf(*database.findRelation("u")),
            (std::vector<std::vector<std::string>>{{"1", "a"}}));
  EXPECT_EQ(database.execute("INSERT INTO u VALUES FROM ( 1 , z ) ;").error,
            "u already holds the key k = 1");
  expectUnbroken();
}

}  // namespace
}  // namespace minidb
