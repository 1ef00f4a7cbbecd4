// Statements that run out of memory while they are carried out: each
// allocation in turn is made to fail, and every failure must leave the
// catalog as it was, with its key indexes in step, as the error
// "out of memory" promises. The test replaces operator new for the whole
// binary; it fails only while armed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "database/Database.h"
#include "engine/RelationFixtures.h"

namespace {

// The allocation that fails: the armed-th from now, counting from 0; -1 for
// none.
long failAt = -1;

}  // namespace

void* operator new(std::size_t size) {
  if (failAt == 0) {
    failAt = -1;
    throw std::bad_alloc();
  }
  if (failAt > 0) --failAt;
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace minidb {
namespace {

using testing::Tuples;
using testing::tuplesOf;

const std::vector<std::string> kSetup = {
    "CREATE TABLE t ( id INTEGER , name VARCHAR(40) , grp INTEGER ) PRIMARY KEY ( id ) ;",
    "INSERT INTO t VALUES FROM ( 1 , a_name_longer_than_sso , 0 ) ;",
    "INSERT INTO t VALUES FROM ( 2 , b , 0 ) ;",
    "INSERT INTO t VALUES FROM ( 3 , c , 1 ) ;",
    "INSERT INTO t VALUES FROM ( 4 , d , 1 ) ;",
    "CREATE TABLE pairs ( a INTEGER , b VARCHAR(30) ) ;",
    "INSERT INTO pairs VALUES FROM ( 1 , x ) ;",
};

// Everything a statement could change: the names, schemas and tuples.
struct Catalog {
  std::vector<std::string> names;
  std::vector<std::string> schemas;
  std::vector<Tuples> tuples;
  bool operator==(const Catalog&) const = default;
};

Catalog catalogOf(const Database& database) {
  Catalog catalog{database.relationNames(), {}, {}};
  for (const std::string& name : catalog.names) {
    catalog.schemas.push_back(database.schema(name));
    catalog.tuples.push_back(tuplesOf(*database.findRelation(name)));
  }
  return catalog;
}

void setUp(Database& database) {
  for (const std::string& line : kSetup) ASSERT_TRUE(database.execute(line).succeeded) << line;
}

TEST(OutOfMemoryTest, AFailedStatementChangesNothing) {
  const std::vector<std::string> statements = {
      "INSERT INTO t VALUES FROM ( 5 , a_name_longer_than_sso_too , 2 ) ;",
      "INSERT INTO t VALUES FROM ( 1 , e , 2 ) ;",
      "UPDATE t SET ( id = 10 , name = a_long_value_for_every_row ) WHERE ( grp 1 = ) ;",
      "UPDATE t SET ( name = another_long_value_here ) ;",
      "DELETE FROM t WHERE ( grp 0 = ) ;",
      "DELETE FROM t ;",
      "CREATE TABLE fresh ( a INTEGER , b VARCHAR(3) ) PRIMARY KEY ( b ) ;",
      "DROP TABLE pairs ;",
      "SHOW t ;",
  };
  int total = 0;
  for (const std::string& statement : statements) {
    Database reference;
    setUp(reference);
    const ExecuteResult expected = reference.execute(statement);
    const Catalog after = catalogOf(reference);
    int failures = 0;
    for (long allocation = 0;; ++allocation) {
      Database database;
      setUp(database);
      const Catalog before = catalogOf(database);
      failAt = allocation;
      const ExecuteResult result = database.execute(statement);
      const bool failed = failAt == -1;
      failAt = -1;
      if (!failed) {
        // Every allocation of the statement has been made to fail in turn.
        EXPECT_EQ(result.succeeded, expected.succeeded) << statement;
        break;
      }
      if (result.succeeded) {
        // The failed allocation was one the statement did not need to
        // carry out its change (a message, say): the change is whole.
        EXPECT_EQ(catalogOf(database), after) << statement << ", allocation " << allocation;
        continue;
      }
      if (result.error != "out of memory") {
        EXPECT_EQ(result.error, expected.error) << statement << ", allocation " << allocation;
        continue;
      }
      ++failures;
      ASSERT_EQ(catalogOf(database), before) << statement << ", allocation " << allocation;
      // The indexes are in step: the statement now does what it does on a
      // database that never failed, and every key of t is still held.
      const ExecuteResult again = database.execute(statement);
      EXPECT_EQ(again.succeeded, expected.succeeded) << statement << ", allocation " << allocation;
      EXPECT_EQ(catalogOf(database), after) << statement << ", allocation " << allocation;
      if (const Relation* t = database.findRelation("t")) {
        for (const auto& tuple : tuplesOf(*t)) {
          EXPECT_EQ(
              database.execute("INSERT INTO t VALUES FROM ( " + tuple[0] + " , z , 0 ) ;").error,
              "t already holds the key id = " + tuple[0])
              << statement << ", allocation " << allocation;
        }
      }
    }
    total += failures;
  }
  // Most statements allocate several times (DROP may not at all).
  EXPECT_GT(total, 20);
}

}  // namespace
}  // namespace minidb
