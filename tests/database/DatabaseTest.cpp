/*
 * Runs statements against a database held in memory and compares the error text, empty on success,
 * and the tuples left behind, in order. The fixture gives each test its own database; run executes
 * one line, runAll checks a list of Steps in turn, and tuples reads a relation back from the
 * catalog. Steps build on one another, so the tuples expected at the end of a test depend on the
 * lines before them. Output is captured for the whole test and must stay empty, since errors and
 * shown relations come back as return values.
 */
#include "database/Database.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    // Success and an empty error must go together; runAll relies on it, since it compares only the
    // error text.
    EXPECT_EQ(result.succeeded, result.error.empty()) << line;
    return result.error;
  }

  void runAll(const std::vector<Step>& steps) {
    for (const Step& step : steps) EXPECT_EQ(run(step.line), step.error) << step.line;
  }

  Tuples tuples(const std::string& name) {
    const Relation* relation = database.findRelation(name);
    // A missing relation becomes a one-cell tuple, so the comparison fails with a readable text
    // and cannot be mistaken for an empty relation.
    return relation == nullptr ? Tuples{{"no such relation"}} : tuplesOf(*relation);
  }

  void TearDown() override { EXPECT_EQ(output.text(), "") << "nothing may be printed"; }

  testing::CapturedOutput output;
  Database database{CommandLogging::kKept};
};

TEST_F(DatabaseTest, StatementsCarriedOut) {
  // Conditions here put the operator last: years 1 < means years < 1. That matches only New York,
  // stored with 0 for -0; it becomes a bird with years 1, and the DELETE with both conditions
  // removes it. Rex keeps his place in the order when his key becomes Max, and 007 is stored as 7.
  runAll({
      {kAnimals, ""},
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
  // A DELETE without WHERE empties the relation but keeps it, and frees its keys: Joe can be
  // inserted again.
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

// Each refused line changes nothing: the catalog after it is the one
// before.
TEST_F(DatabaseTest, Refusals) {
  runAll({
      {kAnimals, ""},
      {"INSERT INTO animals VALUES FROM ( Joe , cat , 4 ) ;", ""},
      {"INSERT INTO animals VALUES FROM ( Rex , dog , 11 ) ;", ""},
  });
  const Tuples before = tuples("animals");
  // The two UPDATEs that break the key differ: name = Rex meets a tuple that is not being updated,
  // while name = Max without WHERE gives Joe and Rex the same new key. 9223372036854775808 is
  // 2^63, one more than a signed 64-bit integer holds. Token numbers count from 1 and include
  // punctuation, so in the DELETE with nmae the opening parenthesis is token 5 and nmae token 6.
  const std::vector<Step> refused = {
      // CREATE TABLE
      {kAnimals, "a relation named animals already exists"},
      {"CREATE TABLE t ( a INTEGER , a VARCHAR(2) ) ;", "t has two attributes named a"},
      {"CREATE TABLE t ( a INTEGER ) PRIMARY KEY ( b ) ;",
       "b in the PRIMARY KEY is not an attribute of t"},
      {"CREATE TABLE t ( a INTEGER ) PRIMARY KEY ( a a ) ;",
       "a appears twice in the PRIMARY KEY of t"},
      // DROP TABLE
      {"DROP TABLE dogs ;", "no relation named dogs"},
      // INSERT
      {"INSERT INTO dogs VALUES FROM ( Joe , cat , 4 ) ;", "no relation named dogs"},
      {"INSERT INTO animals VALUES FROM ( Ann , cow ) ;",
       "animals has 3 attributes, the INSERT gives 2 values"},
      {"INSERT INTO animals VALUES FROM ( Ann , cow , 4 , 5 ) ;",
       "animals has 3 attributes, the INSERT gives 4 values"},
      {"INSERT INTO animals VALUES FROM ( Ann , cow , four ) ;",
       "\"four\" is not an INTEGER (attribute years)"},
      {"INSERT INTO animals VALUES FROM ( Ann , cow , \"\" ) ;",
       "\"\" is not an INTEGER (attribute years)"},
      {"INSERT INTO animals VALUES FROM ( Ann , cow , 9223372036854775808 ) ;",
       "\"9223372036854775808\" is out of the INTEGER range (attribute years)"},
      {"INSERT INTO animals VALUES FROM ( Annabelle_Lee , cow , 4 ) ;",
       "\"Annabelle_Lee\" is longer than 10 bytes (attribute name VARCHAR(10))"},
      {"INSERT INTO animals VALUES FROM ( Joe , dog , 1 ) ;",
       "animals already holds the key name = Joe"},
      // UPDATE
      {"UPDATE dogs SET ( years = 5 ) ;", "no relation named dogs"},
      {"UPDATE animals SET ( colour = red ) ;", "animals has no attribute named colour"},
      {"UPDATE animals SET ( years = 5 , years = 6 ) ;", "years is set twice"},
      // A bad value is refused even when no tuple matches.
      {"UPDATE animals SET ( years = old ) WHERE ( name Nobody = ) ;",
       "\"old\" is not an INTEGER (attribute years)"},
      {"UPDATE animals SET ( years = 5 ) WHERE ( years four = ) ;",
       "\"four\" is not a number (attribute years) at token 11"},
      {"UPDATE animals SET ( name = Rex ) WHERE ( name Joe = ) ;",
       "animals already holds the key name = Rex"},
      {"UPDATE animals SET ( name = Max ) ;",
       "the UPDATE gives two tuples of animals the key name = Max"},
      // DELETE
      {"DELETE FROM dogs ;", "no relation named dogs"},
      {"DELETE FROM animals WHERE ( nmae Joe = ) ;",
       "neither \"nmae\" nor \"Joe\" is an attribute of animals at token 6"},
      {"DELETE FROM animals WHERE ( years name = ) ;",
       "cannot compare years (INTEGER) with name (VARCHAR(10)) at token 6"},
      // SHOW
      {"SHOW dogs ;", "no relation named dogs"},
  };
  // The state is checked after each line, so a partial change is blamed on the statement that made
  // it. The list of names also catches a refused CREATE TABLE that leaves t behind.
  for (const Step& step : refused) {
    EXPECT_EQ(run(step.line), step.error) << step.line;
    EXPECT_EQ(tuples("animals"), before) << step.line;
    EXPECT_EQ(database.relationNames(), std::vector<std::string>{"animals"}) << step.line;
  }
}

// Syntax errors come from the statement reader; the database passes them on
// as they are and never prints the report's texts.
// REAL values are stored in canonical text, so that equal doubles make
// equal keys, and compare exactly with INTEGER ones.
TEST_F(DatabaseTest, RealValuesAreCanonicalAndCompareExactly) {
  // 1.50 and 15e-1 both become 1.5, which is why the second INSERT clashes, and -0.0 becomes 0.
  // The last UPDATE matches no tuple, yet its bad value is refused. Moving x from 1.5 to 1e21
  // leaves that tuple in first place.
  runAll({
      {"CREATE TABLE m ( x REAL , n INTEGER ) PRIMARY KEY ( x ) ;", ""},
      {"INSERT INTO m VALUES FROM ( 1.50 , 1 ) ;", ""},
      {"INSERT INTO m VALUES FROM ( 15e-1 , 2 ) ;", "m already holds the key x = 1.5"},
      {"INSERT INTO m VALUES FROM ( 9007199254740992 , 9007199254740993 ) ;", ""},
      {"INSERT INTO m VALUES FROM ( \"-0.0\" , 0 ) ;", ""},
      {"INSERT INTO m VALUES FROM ( 1e999 , 0 ) ;",
       "\"1e999\" is out of the REAL range (attribute x)"},
      {"INSERT INTO m VALUES FROM ( 1e-400 , 0 ) ;",
       "\"1e-400\" is too close to 0 for a REAL (attribute x)"},
      {"INSERT INTO m VALUES FROM ( inf , 0 ) ;", "\"inf\" is not a REAL (attribute x)"},
      {"INSERT INTO m VALUES FROM ( 2 , 2.5 ) ;", "\"2.5\" is not an INTEGER (attribute n)"},
      {"UPDATE m SET ( x = 1e21 ) WHERE ( n = 1 ) ;", ""},
      {"UPDATE m SET ( x = nan ) WHERE ( n = 5 ) ;", "\"nan\" is not a REAL (attribute x)"},
  });
  EXPECT_EQ(tuples("m"),
            (Tuples{{"1e+21", "1"}, {"9007199254740992", "9007199254740993"}, {"0", "0"}}));
  // 2^53 + 1 as an INTEGER is above 2^53 as a double.
  runAll({{"r <- SELECT ( n > x ) m ;", ""}, {"s <- SELECT ( x >= 1e21 OR x = 0 ) m ;", ""}});
  // Turned into a double, 9007199254740993 would round to 9007199254740992 and equal x, and this
  // tuple would be missing.
  EXPECT_EQ(tuples("r"), (Tuples{{"9007199254740992", "9007199254740993"}}));
  EXPECT_EQ(tuples("s"), (Tuples{{"1e+21", "1"}, {"0", "0"}}));
  EXPECT_EQ(database.schema("m"), "CREATE TABLE m ( x REAL , n INTEGER ) PRIMARY KEY ( x ) ;");
}

// NULL: any attribute outside a PRIMARY KEY may hold it; tuples compared
// whole take it as equal to NULL, comparisons and joins as unknown.
TEST_F(DatabaseTest, NullThroughStatementsAndExpressions) {
  // Unquoted NULL is the null value, "NULL" a string of four letters. p has no PRIMARY KEY, so its
  // whole tuples serve as keys and may contain NULL. Its third tuple goes from ( 1 , "" ) to ( 1 ,
  // NULL ); setting n to NULL as well would repeat the first tuple and is refused. The last INSERT
  // fails because p holds a tuple that would put NULL into id, and k keeps its three tuples.
  runAll({
      {"CREATE TABLE k ( id INTEGER , t VARCHAR(4) ) PRIMARY KEY ( id ) ;", ""},
      {"INSERT INTO k VALUES FROM ( NULL , a ) ;",
       "NULL cannot stand in a key attribute (attribute id)"},
      {"INSERT INTO k VALUES FROM ( 1 , NULL ) ;", ""},
      {"INSERT INTO k VALUES FROM ( 2 , \"NULL\" ) ;", ""},
      {"INSERT INTO k VALUES FROM ( 3 , \"\" ) ;", ""},
      {"UPDATE k SET ( id = NULL ) WHERE ( id = 9 ) ;",
       "NULL cannot stand in a key attribute (attribute id)"},
      {"CREATE TABLE p ( n INTEGER , t VARCHAR(4) ) ;", ""},
      {"INSERT INTO p VALUES FROM ( NULL , NULL ) ;", ""},
      {"INSERT INTO p VALUES FROM ( NULL , NULL ) ;", "p already holds the key n = NULL, t = NULL"},
      {"INSERT INTO p VALUES FROM ( NULL , \"NULL\" ) ;", ""},
      {"INSERT INTO p VALUES FROM ( 1 , \"\" ) ;", ""},
      {"UPDATE p SET ( t = NULL ) WHERE ( n = 1 ) ;", ""},
      {"UPDATE p SET ( n = NULL ) WHERE ( n = 1 ) ;", "p already holds the key n = NULL, t = NULL"},
      {"UPDATE p SET ( n = 5 ) WHERE ( t = \"NULL\" ) ;", ""},
      {"INSERT INTO k VALUES FROM RELATION p ;",
       "NULL cannot stand in a key attribute (attribute id)"},
  });
  const std::string& N = testing::kNullCell;
  EXPECT_EQ(tuples("p"), (Tuples{{N, N}, {"5", "NULL"}, {"1", N}}));

  // Tuples are kept only when the condition is true. For NOT ( t LIKE % AND id > 0 ), tuple 1 has
  // unknown AND true, still unknown after NOT; tuples 2 and 3 have true, which NOT makes false, so
  // nothing is left. RENAME lists new names for the attributes in order: the first join shares n,
  // where NULL finds no partner, and the second shares t, where the string "NULL" matches itself.
  struct Case {
    std::string expression;
    Tuples tuples;
  };
  // Three-valued logic: NOT unknown is unknown, unknown OR true is true.
  const Case cases[] = {
      {"SELECT ( t IS NULL ) k", {{"1", N}}},
      {"SELECT ( t IS NOT NULL ) k", {{"2", "NULL"}, {"3", ""}}},
      {"SELECT ( t = \"\" ) k", {{"3", ""}}},
      {"SELECT ( NOT t = \"\" ) k", {{"2", "NULL"}}},
      {"SELECT ( t < b OR id = 1 ) k", {{"1", N}, {"2", "NULL"}, {"3", ""}}},
      {"SELECT ( t LIKE % ) k", {{"2", "NULL"}, {"3", ""}}},
      {"SELECT ( NOT ( t LIKE % AND id > 0 ) ) k", {}},
      {"SELECT ( n IS NULL AND t IS NULL ) p", {{N, N}}},
      // Set operations take NULL as equal to NULL.
      {"p UNION p", {{N, N}, {"5", "NULL"}, {"1", N}}},
      {"p DIFFERENCE SELECT ( n IS NULL ) p", {{"5", "NULL"}, {"1", N}}},
      {"p INTERSECT SELECT ( n IS NULL ) p", {{N, N}}},
      {"PROJECT ( t ) p", {{N}, {"NULL"}}},
      // A join never matches a NULL.
      {"RENAME ( n , u ) p JOIN RENAME ( n , v ) p", {{"5", "NULL", "NULL"}, {"1", N, N}}},
      {"RENAME ( a , t ) k JOIN p", {{"2", "NULL", "5"}}},
  };
  for (const Case& c : cases) {
    ExecuteResult result = database.execute("SHOW " + c.expression + " ;");
    ASSERT_TRUE(result.succeeded && result.shown) << c.expression << ": " << result.error;
    EXPECT_EQ(tuplesOf(*result.shown), c.tuples) << c.expression;
  }
}

// Fixes no wording: each line must give some error without the words "Syntax error" in it. The
// lines lack a semicolon, the word FROM or a closing quote, or use an unknown statement, an
// unknown type or a quoted relation name.
TEST_F(DatabaseTest, SyntaxErrorsArePassedOn) {
  for (const std::string line :
       {"FOO ;", "SHOW animals", "INSERT INTO animals VALUES ( 1 ) ;",
        "CREATE TABLE t ( a FLOAT ) ;", "INSERT INTO \"t\" VALUES FROM ( 1 ) ;",
        "UPDATE t SET ( a = \"1 ) ;"}) {
    const ExecuteResult result = database.execute(line);
    EXPECT_FALSE(result.succeeded) << line;
    EXPECT_NE(result.error, "") << line;
    EXPECT_EQ(result.error.find("Syntax error"), std::string::npos) << result.error;
  }
}

// exit and succeeded are set independently. EXIT now ; and a bare EXIT without a semicolon are
// refused but still end the session, while SHOW EXIT ; does not: only a leading EXIT counts.
TEST_F(DatabaseTest, ExitEndsTheSessionEvenWhenRefused) {
  struct Case {
    std::string line;
    bool succeeded;
    bool exit;
  };
  for (const Case& c : std::vector<Case>{{"EXIT ;", true, true},
                                         {"  EXIT   ; ", true, true},
                                         {"EXIT now ;", false, true},
                                         {"EXIT", false, true},
                                         {"EXIT;", true, true},
                                         {"EXIT\n;", true, true},
                                         {"SHOW EXIT ;", false, false}}) {
    const ExecuteResult result = database.execute(c.line);
    EXPECT_EQ(result.succeeded, c.succeeded) << c.line;
    EXPECT_EQ(result.exit, c.exit) << c.line;
  }
}

TEST_F(DatabaseTest, ShowHandsBackTheRelation) {
  runAll({{kAnimals, ""}, {"INSERT INTO animals VALUES FROM ( Joe , cat , 4 ) ;", ""}});
  ExecuteResult shown = database.execute("SHOW animals ;");
  ASSERT_TRUE(shown.succeeded) << shown.error;
  ASSERT_TRUE(shown.shown);
  EXPECT_EQ(shown.shown->getTableName(), "animals");
  EXPECT_EQ(tuplesOf(*shown.shown), (Tuples{{"Joe", "cat", "4"}}));
  // The shown relation is a value: later statements do not change it.
  runAll({{"UPDATE animals SET ( years = 5 ) ;", ""},
          {"INSERT INTO animals VALUES FROM ( Rex , dog , 1 ) ;", ""}});
  EXPECT_EQ(tuplesOf(*shown.shown), (Tuples{{"Joe", "cat", "4"}}));
  EXPECT_EQ(tuples("animals"), (Tuples{{"Joe", "cat", "5"}, {"Rex", "dog", "1"}}));
  EXPECT_FALSE(database.execute("DELETE FROM animals ;").shown);
}

// An UPDATE whose later tuples break the key is refused whole: the tuples
// before the clash keep their values, and the index still finds them.
TEST_F(DatabaseTest, UpdateThatBreaksTheKeyHalfwayChangesNothing) {
  runAll({
      {"CREATE TABLE t ( id INTEGER , grp INTEGER ) PRIMARY KEY ( id ) ;", ""},
      {"INSERT INTO t VALUES FROM ( 1 , 0 ) ;", ""},
      {"INSERT INTO t VALUES FROM ( 2 , 0 ) ;", ""},
      {"INSERT INTO t VALUES FROM ( 3 , 1 ) ;", ""},
      {"INSERT INTO t VALUES FROM ( 10 , 1 ) ;", ""},
  });
  const Tuples before = tuples("t");
  // Tuples 1, 2 and 3 match; the first two could take the new key alone.
  EXPECT_EQ(run("UPDATE t SET ( id = 10 ) WHERE ( id 4 < ) ;"), "t already holds the key id = 10");
  // The ids 1 and 2 are in group 0. No tuple has 20 yet, so the clash is between the two new keys
  // and needs a check of its own.
  EXPECT_EQ(run("UPDATE t SET ( id = 20 ) WHERE ( grp 0 = ) ;"),
            "the UPDATE gives two tuples of t the key id = 20");
  EXPECT_EQ(run("UPDATE t SET ( id = 3 ) WHERE ( id 2 = ) ;"), "t already holds the key id = 3");
  EXPECT_EQ(tuples("t"), before);
  // The refused INSERTs prove that the index still knows 1 and 3. Then 10 moves to 4, which frees
  // 10 for the tuple with id 3, whose old key is free for the INSERT after it. The UPDATE to 10
  // fails before that move and succeeds after it.
  runAll({
      {"INSERT INTO t VALUES FROM ( 1 , 5 ) ;", "t already holds the key id = 1"},
      {"INSERT INTO t VALUES FROM ( 3 , 5 ) ;", "t already holds the key id = 3"},
      // A key may move onto one that is moving away.
      {"UPDATE t SET ( id = 10 ) WHERE ( id 3 = ) ;", "t already holds the key id = 10"},
      {"UPDATE t SET ( id = 4 ) WHERE ( id 10 = ) ;", ""},
      {"UPDATE t SET ( id = 10 ) WHERE ( id 3 = ) ;", ""},
      {"INSERT INTO t VALUES FROM ( 3 , 5 ) ;", ""},
      {"INSERT INTO t VALUES FROM ( 4 , 5 ) ;", "t already holds the key id = 4"},
      {"INSERT INTO t VALUES FROM ( 10 , 5 ) ;", "t already holds the key id = 10"},
  });
  EXPECT_EQ(tuples("t"), (Tuples{{"1", "0"}, {"2", "0"}, {"10", "1"}, {"4", "1"}, {"3", "5"}}));
}

// Deletions, insertions and key changes in turn, over more than a thousand
// rows, enough for the key column to be held as integers: after each round
// every key present is refused, every other one accepted, and the tuples
// are the model's, in order.
TEST_F(DatabaseTest, TheKeyIndexFollowsDeletesInsertsAndUpdates) {
  runAll({{"CREATE TABLE t ( id INTEGER , v INTEGER ) PRIMARY KEY ( id ) ;", ""}});
  Tuples model;
  // Asks the model whether the id is present and expects the database to agree, by refusing or
  // accepting it. A new tuple goes to the end of the model, as it does in the relation.
  const auto insert = [&](int id, int v) {
    const std::string line =
        "INSERT INTO t VALUES FROM ( " + std::to_string(id) + " , " + std::to_string(v) + " ) ;";
    const bool present = std::any_of(model.begin(), model.end(), [&](const testing::Tuple& t) {
      return t[0] == std::to_string(id);
    });
    EXPECT_EQ(run(line), present ? "t already holds the key id = " + std::to_string(id) : "")
        << line;
    if (!present) model.push_back({std::to_string(id), std::to_string(v)});
  };
  for (int id = 0; id < 1200; ++id) insert(id, id % 7);
  // Worked through for round 0: the DELETE takes the 172 tuples whose id is a multiple of 7,
  // leaving 1028. The one at index 514 has id 600 and moves to 5000, so the loop below can insert
  // 600 again.
  for (int round = 0; round < 5; ++round) {
    const int v = round % 7;
    EXPECT_EQ(run("DELETE FROM t WHERE ( v " + std::to_string(v) + " = ) ;"), "");
    std::erase_if(model, [&](const testing::Tuple& t) { return t[1] == std::to_string(v); });
    // A key moves: the tuple keeps its place.
    const std::string moved = model[model.size() / 2][0];
    const std::string target = std::to_string(5000 + round);
    EXPECT_EQ(run("UPDATE t SET ( id = " + target + " ) WHERE ( id " + moved + " = ) ;"), "");
    model[model.size() / 2][0] = target;
    // Every third id up to 1218: ids still present are refused, deleted or moved ones come back,
    // and those from 1200 on are new in round 0. The changing v spreads the tuples over the groups
    // that later rounds delete.
    for (int id = 0; id < 1220; id += 3) insert(id, (id + round) % 7);
    insert(5000 + round, 0);
    EXPECT_EQ(tuples("t"), model) << "round " << round;
  }
}

// A DELETE of scattered tuples from a large relation closes up every column
// and keeps the key index in step.
TEST_F(DatabaseTest, LargeDelete) {
  // Group 42 is one tuple in a hundred, at 42, 142 and so on, so 3000 gaps are spread evenly over
  // the columns.
  const int rows = 300'000;
  Tuples model;
  for (int row = 0; row < rows; ++row) {
    model.push_back(
        {std::to_string(row), "n" + std::to_string(row % 1000), std::to_string(row % 100)});
  }
  ASSERT_EQ(
      database
          .addRelation(testing::makeRelation(
              "t", {{"id", "INTEGER", true}, {"name", "VARCHAR(8)"}, {"grp", "INTEGER"}}, model))
          .error,
      "");
  EXPECT_EQ(run("DELETE FROM t WHERE ( grp 42 = ) ;"), "");
  std::erase_if(model, [](const testing::Tuple& tuple) { return tuple[2] == "42"; });
  EXPECT_EQ(tuples("t"), model);
  // 42 was deleted, so its key is free. 99999 was kept, but 1000 deleted tuples stood before it:
  // it moved from row 99999 to row 98999, and the index must still find it.
  EXPECT_EQ(run("INSERT INTO t VALUES FROM ( 42 , x , 0 ) ;"), "");
  EXPECT_EQ(run("INSERT INTO t VALUES FROM ( 99999 , x , 0 ) ;"),
            "t already holds the key id = 99999");
}

TEST_F(DatabaseTest, Schema) {
  // pairs is typed without a comma between its attributes and comes back with one. The key of two
  // is c before a, against the column order, and must stay so.
  runAll({{kAnimals, ""},
          {"CREATE TABLE pairs ( a INTEGER b VARCHAR(1) ) ;", ""},
          {"CREATE TABLE two ( a INTEGER , b INTEGER , c INTEGER ) PRIMARY KEY ( c , a ) ;", ""}});
  EXPECT_EQ(database.schema("animals"),
            "CREATE TABLE animals ( name VARCHAR(10) , kind VARCHAR(8) , years INTEGER ) "
            "PRIMARY KEY ( name ) ;");
  EXPECT_EQ(database.schema("pairs"), "CREATE TABLE pairs ( a INTEGER , b VARCHAR(1) ) ;");
  EXPECT_EQ(database.schema("two"),
            "CREATE TABLE two ( a INTEGER , b INTEGER , c INTEGER ) PRIMARY KEY ( c , a ) ;");
  EXPECT_EQ(database.schema("dogs"), "");
  // The schema, typed again, makes the same relation.
  Database again;
  // A fresh database takes each schema as a statement, so the text must parse; the second check
  // shows that it loses nothing schema() can express.
  for (const std::string& name : database.relationNames()) {
    EXPECT_TRUE(again.execute(database.schema(name)).succeeded) << name;
    EXPECT_EQ(again.schema(name), database.schema(name));
  }
}

TEST_F(DatabaseTest, AddRelation) {
  using testing::makeRelation;
  // addRelation brings values into the same form as an INSERT: 007 becomes 7, -0 becomes 0 and +5
  // becomes 5. The INSERT of ( 7 , ab ) is therefore a duplicate, while ( 7 , a ) is not.
  EXPECT_EQ(database
                .addRelation(makeRelation("r", {{"n", "INTEGER"}, {"s", "VARCHAR(2)"}},
                                          {{"007", "ab"}, {"-0", ""}, {"+5", "x"}}))
                .error,
            "");
  EXPECT_EQ(tuples("r"), (Tuples{{"7", "ab"}, {"0", ""}, {"5", "x"}}));
  EXPECT_EQ(run("INSERT INTO r VALUES FROM ( 7 , ab ) ;"), "r already holds the key n = 7, s = ab");
  EXPECT_EQ(run("INSERT INTO r VALUES FROM ( 7 , a ) ;"), "");
  struct Case {
    Relation relation;
    std::string error;
  };
  // 1 and 01 differ as text but are the same INTEGER, so those two tuples clash only once the
  // values have been converted. In the last case n is marked as key, so the differing s does not
  // help and the message names n alone.
  const std::vector<Case> cases = {
      {makeRelation("r", {{"n", "INTEGER"}}, {}), "a relation named r already exists"},
      {makeRelation("1r", {{"n", "INTEGER"}}, {}), "\"1r\" is not a valid relation name"},
      {makeRelation("SELECT", {{"n", "INTEGER"}}, {}), "\"SELECT\" is not a valid relation name"},
      {makeRelation("t", {}, {}), "t needs at least one attribute"},
      {makeRelation("t", {{"n", "INTEGER"}, {"n", "INTEGER"}}, {}), "t has two attributes named n"},
      {makeRelation("t", {{"a b", "INTEGER"}}, {}), "\"a b\" is not a valid attribute name"},
      {makeRelation("t", {{"n", "TEXT"}}, {}),
       "\"TEXT\" is not a type (attribute n): the types are INTEGER, REAL and VARCHAR(n)"},
      {makeRelation("t", {{"n", "INTEGER"}}, {{"x"}}), "\"x\" is not an INTEGER (attribute n)"},
      {makeRelation("t", {{"n", "VARCHAR(1)"}}, {{"xy"}}),
       "\"xy\" is longer than 1 bytes (attribute n VARCHAR(1))"},
      {makeRelation("t", {{"n", "INTEGER"}, {"s", "VARCHAR(3)"}}, {{"1", "a"}, {"01", "a"}}),
       "two tuples of t have the key n = 1, s = a"},
      {makeRelation("t", {{"n", "INTEGER", true}, {"s", "VARCHAR(3)"}}, {{"1", "a"}, {"1", "b"}}),
       "two tuples of t have the key n = 1"},
  };
  for (const Case& c : cases) {
    const ExecuteResult result = database.addRelation(c.relation);
    EXPECT_FALSE(result.succeeded) << c.error;
    EXPECT_EQ(result.error, c.error);
  }
  EXPECT_EQ(database.relationNames(), std::vector<std::string>{"r"});
  // One more cell in m alone gives it two values against one in n, so the tuples no longer line
  // up.
  Relation ragged = makeRelation("t", {{"n", "INTEGER"}, {"m", "INTEGER"}}, {{"1", "2"}});
  ragged.getAttributeByName("m")->addCell("3");
  EXPECT_EQ(database.addRelation(ragged).error,
            "the attributes of t hold different numbers of values");
}

TEST_F(DatabaseTest, TheLogHoldsTheLinesHandedToItAndIsSaved) {
  testing::TemporaryDirectory directory;
  for (const std::string& line :
       {kAnimals, std::string("INSERT INTO dogs VALUES FROM ( 1 ) ;"), std::string(".tables")}) {
    // log takes the text as given: the CREATE TABLE is not carried out, as the INSERT below shows,
    // and .tables is not even a statement.
    database.log(line);
  }
  // execute logs nothing.
  EXPECT_EQ(run("INSERT INTO animals VALUES FROM ( Joe , cat , 4 ) ;"),
            "no relation named animals");
  std::string reason;
  ASSERT_TRUE(database.saveLog((directory / "savefile.txt").string(), reason)) << reason;
  EXPECT_EQ(testing::readFile(directory / "savefile.txt"),
            kAnimals + "\nINSERT INTO dogs VALUES FROM ( 1 ) ;\n.tables\n");
  EXPECT_FALSE(database.saveLog((directory / "missing" / "savefile.txt").string(), reason));
  EXPECT_EQ(reason, "No such file or directory");
}

// execute takes the text of one statement, over as many lines as it runs,
// and refuses text that holds none or several.
TEST_F(DatabaseTest, ExecuteTakesTheTextOfOneStatement) {
  // Line breaks and comments separate tokens like blanks, and a semicolon or quote inside a
  // comment means nothing. With two statements neither is run: Ann is not inserted and the DELETE
  // does not empty the relation. The first has 13 tokens with its semicolon, so the second begins
  // at token 14.
  runAll({
      {kAnimals, ""},
      {"INSERT INTO animals\r\n  VALUES FROM (Joe,cat, -- the kind\n 4);", ""},
      {"INSERT INTO animals VALUES FROM ( Ann , cat , 3 ) ;\nDELETE FROM animals ;",
       "more than one statement: another begins at token 14 with \"DELETE\""},
      {"", "the text holds no statement"},
      {"  -- only a comment ; \"\n\t", "the text holds no statement"},
      {".tables", "unknown statement \".tables\" at token 1"},
      {"DELETE FROM animals WHERE ( name \"Joe\n\" = ) ;", "line break inside quotes at token 7"},
  });
  EXPECT_EQ(tuples("animals"), (Tuples{{"Joe", "cat", "4"}}));
}

}  // namespace
}  // namespace minidb
