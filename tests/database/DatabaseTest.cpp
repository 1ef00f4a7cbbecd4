#include "database/Database.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/RelationFixtures.h"
#include "support/CapturedOutput.h"
#include "support/TemporaryDirectory.h"

namespace minidb {
namespace {

using testing::Tuples;
using testing::tuplesOf;

// A line and what it comes to: "" for success, otherwise the error.
struct Step {
  std::string line;
  std::string error;
};

const std::string kAnimals =
    "CREATE TABLE animals ( name VARCHAR(10) , kind VARCHAR(8) , years INTEGER ) "
    "PRIMARY KEY ( name ) ;";

class DatabaseTest : public ::testing::Test {
 protected:
  // Runs `line`; "" when it succeeded, its error otherwise.
  std::string run(const std::string& line) {
    ExecuteResult result = database.execute(line);
    EXPECT_EQ(result.succeeded, result.error.empty()) << line;
    return result.error;
  }

  void runAll(const std::vector<Step>& steps) {
    for (const Step& step : steps) EXPECT_EQ(run(step.line), step.error) << step.line;
  }

  Tuples tuples(const std::string& name) {
    const Relation* relation = database.findRelation(name);
    return relation == nullptr ? Tuples{{"no such relation"}} : tuplesOf(*relation);
  }

  void TearDown() override { EXPECT_EQ(output.text(), "") << "nothing may be printed"; }

  testing::CapturedOutput output;
  Database database;
};

TEST_F(DatabaseTest, StatementsCarriedOut) {
  runAll({
      {kAnimals, ""},
      {"", ""},
      {"   ", ""},
      {"-- a comment ; with anything \"in it", ""},
      {"INSERT INTO animals VALUES FROM ( Joe , cat , 4 ) ;", ""},
      {"INSERT INTO animals VALUES FROM ( Rex dog +011 ) ;", ""},  // commas are optional
      {"INSERT INTO animals VALUES FROM ( \"New York\" , \"\" , -0 ) ;", ""},
      {"INSERT INTO animals VALUES FROM ( \"say \"\"hi\"\"\" , O\"Brien , 007 ) ;", ""},
      {"UPDATE animals SET ( years = 5 ) WHERE ( name Joe = ) ;", ""},
      {"UPDATE animals SET ( kind = bird , years = 1 ) WHERE ( years 1 < ) ;", ""},
      {"UPDATE animals SET ( name = Max ) WHERE ( name Rex == ) ;", ""},  // a new key
      {"UPDATE animals SET ( years = 2 ) WHERE ( years 100 > ) ;", ""},   // no match
      {"DELETE FROM animals WHERE ( kind bird = years 1 = ) ;", ""},
      {"CREATE TABLE pairs ( a INTEGER , b VARCHAR(1) ) ;", ""},
      {"INSERT INTO pairs VALUES FROM ( 1 , x ) ;", ""},
      {"INSERT INTO pairs VALUES FROM ( 1 , y ) ;", ""},  // keyless: all attributes
      {"INSERT INTO pairs VALUES FROM ( 2 , x ) ;", ""},
      {"UPDATE pairs SET ( b = z ) WHERE ( a 2 = ) ;", ""},
  });
  EXPECT_EQ(tuples("animals"),
            (Tuples{{"Joe", "cat", "5"}, {"Max", "dog", "11"}, {"say \"hi\"", "O\"Brien", "7"}}));
  EXPECT_EQ(tuples("pairs"), (Tuples{{"1", "x"}, {"1", "y"}, {"2", "z"}}));
  runAll({
      {"DELETE FROM pairs WHERE ( a 1 = ) ;", ""},
      {"DELETE FROM animals ;", ""},
      {"INSERT INTO animals VALUES FROM ( Joe , cat , 4 ) ;", ""},
  });
  EXPECT_EQ(tuples("pairs"), (Tuples{{"2", "z"}}));
  EXPECT_EQ(tuples("animals"), (Tuples{{"Joe", "cat", "4"}}));
  EXPECT_EQ(run("DROP TABLE pairs ;"), "");
  EXPECT_EQ(database.relationNames(), std::vector<std::string>{"animals"});
}

}  // namespace
}  // namespace minidb
