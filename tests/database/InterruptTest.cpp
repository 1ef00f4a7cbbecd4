// A requested interrupt (types/Interruption.h) refuses the statement that
// reaches a long loop, which then changes nothing, and leaves the engine's
// own members, which never run inside an interruptible section, as they are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/Database.h"
#include "engine/DBEngine.h"
#include "support/TemporaryDirectory.h"
#include "types/Interruption.h"

namespace minidb {
namespace {

// The flag is the process's: each test clears it again, passed or not.
class InterruptTest : public ::testing::Test {
 protected:
  // Runs before the interrupt is requested, so the table, its two tuples and the saved copy exist
  // when a test raises the flag. A failed ASSERT leaves SetUp at once, and GoogleTest then skips
  // the test body.
  void SetUp() override {
    for (const std::string& line : {
             std::string("CREATE TABLE a ( x INTEGER , s VARCHAR(4) ) PRIMARY KEY ( x ) ;"),
             std::string("INSERT INTO a VALUES FROM ( 1 , one ) ;"),
             std::string("INSERT INTO a VALUES FROM ( 2 , two ) ;"),
             std::string("SAVE a ;"),
         }) {
      ASSERT_TRUE(database.execute(line).succeeded) << line;
    }
  }
  void TearDown() override { clearInterruptRequest(); }

  std::string error(const std::string& line) { return database.execute(line).error; }

  testing::TemporaryDirectory directory;
  // Takes its path from directory, so it has to be declared after it; destruction runs in reverse,
  // the directory last.
  testing::WorkingDirectory inDirectory{directory.path()};
  Database database;
};

TEST_F(InterruptTest, RefusesTheStatementsThatRunLongAndChangesNothing) {
  requestInterrupt();
  for (const char* line : {
           "b <- a PRODUCT ( RENAME ( y , t ) a ) ;",
           "SHOW a JOIN a ;",
           "SHOW SELECT ( x 1 = ) a ;",
           "SHOW GROUP ( s ) ( COUNT AS n ) a ;",
           "SHOW LIMIT ( 1 ) ORDER ( s DESC ) a ;",
           "SHOW a LEFT JOIN a ;",
           "SHOW PROJECT ( x , s ) a DIVIDE PROJECT ( s ) a ;",
           "UPDATE a SET ( s = new ) WHERE ( x 1 = ) ;",
           "DELETE FROM a WHERE ( s one = ) ;",
           "INSERT INTO a VALUES FROM RELATION RENAME ( x , s ) a ;",
           "SAVE a ;",
           "CLOSE a ;",
       }) {
    EXPECT_EQ(error(line), "interrupted") << line;
  }
  // The assignment entered no b and CLOSE did not take a away. Tuple 0 still reads one, where the
  // UPDATE would have put new, and two tuples remain, where the DELETE would have left one.
  EXPECT_EQ(database.relationNames(), std::vector<std::string>{"a"});
  EXPECT_EQ(database.findRelation("a")->getTuple(0), (std::vector<std::string>{"1", "one"}));
  EXPECT_EQ(database.findRelation("a")->getTupleCount(), 2);
  // DROP TABLE succeeds with the interrupt still requested. It frees the name a, so a refused OPEN
  // shows as a missing relation.
  ASSERT_TRUE(database.execute("DROP TABLE a ;").succeeded);
  EXPECT_EQ(error("OPEN a ;"), "interrupted");
  EXPECT_EQ(database.findRelation("a"), nullptr);
  Attribute column("x", "INTEGER", false);
  column.addCell("1");
  EXPECT_EQ(database.addRelation(Relation("c", {column})).error, "interrupted");
  EXPECT_EQ(database.findRelation("c"), nullptr);

  // One request lasted through the whole run of refusals; only clearing it lets OPEN bring back
  // what SetUp saved.
  clearInterruptRequest();
  EXPECT_EQ(error("OPEN a ;"), "");
  EXPECT_EQ(error("SHOW a JOIN a ;"), "");
}

TEST_F(InterruptTest, TheEnginesOwnMembersRunToTheirEnd) {
  requestInterrupt();
  const DBEngine engine;
  const Relation a = *database.findRelation("a");
  Relation renamed = a;
  // The copy gets other attribute names so that the sides of the product share none: 2 x 2 tuples
  // make 4. The natural join matches on both x and s, so a tuple meets only itself and 2 remain.
  engine.rename(renamed, {"x", "s"}, {"y", "t"});
  EXPECT_EQ(engine.product("p", a, renamed).getTupleCount(), 4);
  EXPECT_EQ(engine.naturalJoin(a, a).getTupleCount(), 2);
  EXPECT_EQ(engine.selection("x", "2", a).getTupleCount(), 1);
  EXPECT_EQ(engine.setUnion(a, a).getTupleCount(), 2);
  EXPECT_EQ(engine.removeDuplicates(a).getTupleCount(), 2);
}

}  // namespace
}  // namespace minidb
