/*
 * Runs statement lines through Database::execute and compares the error text, the relation shown
 * and the relations stored with literal expectations. SetUp fills the same small database before
 * each test body, and the tests add their own relations on top. Most lines sit in tables of Case
 * that one loop runs in order, so within a test a line sees what the earlier ones left behind.
 * table and tableNamed turn a relation into rows headed by its attribute names, so one comparison
 * covers names, cells and tuple order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/Database.h"
#include "engine/RelationFixtures.h"
#include "support/CapturedOutput.h"

namespace minidb {
namespace {

using testing::Contents;
using testing::contentsOf;
using testing::Tuples;

// A line and what it comes to: the relation it shows or creates (its
// attributes' names, then its tuples), or its error.
struct Case {
  std::string line;
  // Compared only where a line shows a relation. The loops of the later tests check the error
  // alone and leave this empty.
  Tuples result = {};
  // Empty means that the line must succeed, since the text is compared with the error execute
  // returns.
  std::string error = {};
};

// Googletest constructs the fixture anew for each test, so a relation created in one test is not
// there in the next and the names can be reused.
class ExpressionStatementsTest : public ::testing::Test {
 protected:
  // The data is chosen for the cases below: Ann owns two animals, which gives a duplicate key on
  // owner; 4 is the one age that animals and ages share; nobody has the shape of owners but stays
  // empty.
  void SetUp() override {
    for (const std::string line : {
             "CREATE TABLE animals ( name VARCHAR(10) , kind VARCHAR(8) , years INTEGER ) "
             "PRIMARY KEY ( name ) ;",
             "INSERT INTO animals VALUES FROM ( Joe , cat , 4 ) ;",
             "INSERT INTO animals VALUES FROM ( Rex , dog , 11 ) ;",
             "INSERT INTO animals VALUES FROM ( Tom , cat , 2 ) ;",
             "CREATE TABLE owners ( owner VARCHAR(5) , name VARCHAR(12) ) ;",
             "INSERT INTO owners VALUES FROM ( Ann , Rex ) ;",
             "INSERT INTO owners VALUES FROM ( Bob , Joe ) ;",
             "INSERT INTO owners VALUES FROM ( Ann , Tom ) ;",
             "CREATE TABLE nobody ( owner VARCHAR(5) , name VARCHAR(12) ) ;",
             "CREATE TABLE ages ( years INTEGER ) ;",
             "INSERT INTO ages VALUES FROM ( 4 ) ;",
             "INSERT INTO ages VALUES FROM ( 7 ) ;",
         }) {
      // A fatal failure here leaves SetUp, and googletest then skips the test body, so no test
      // runs on a half-filled database.
      ASSERT_EQ(database.execute(line).error, "") << line;
    }
  }

  void TearDown() override { EXPECT_EQ(output.text(), "") << "nothing may be printed"; }

  // The names of `relation`'s attributes, then its tuples.
  static Tuples table(const Relation& relation) {
    // The header row is there even when the relation holds no tuple, so a table has one row more
    // than the relation has tuples.
    Tuples rows{relation.getAttributeNames()};
    for (const auto& tuple : testing::tuplesOf(relation)) rows.push_back(tuple);
    return rows;
  }

  // A missing relation becomes a row that says so: the comparison then fails with a readable
  // message where dereferencing the null pointer would end the run.
  Tuples tableNamed(const std::string& name) {
    const Relation* relation = database.findRelation(name);
    return relation == nullptr ? Tuples{{"no relation " + name}} : table(*relation);
  }

  // Declared before the database, so it is constructed first and destroyed last.
  testing::CapturedOutput output;
  Database database;
};

TEST_F(ExpressionStatementsTest, ShowEvaluatesTheExpression) {
  // In the nested case, the ages 4, 11 and 2 without 4 and 7 leave 11 and 2, and the union then
  // appends 4 and 7. In the self-join only kind keeps its name, so Joe and Tom, both cats, give
  // four pairs and Rex one. Token positions in the errors count from 1 at SHOW; the one for "old"
  // is 4, where its comparison starts with years.
  const std::vector<Case> cases = {
      {"SHOW PROJECT ( name , years ) SELECT ( kind cat = ) animals ;",
       {{"name", "years"}, {"Joe", "4"}, {"Tom", "2"}}},
      {"SHOW PROJECT ( kind ) animals ;", {{"kind"}, {"cat"}, {"dog"}}},
      // Pets and their owners, in the left's order.
      {"SHOW animals JOIN owners ;",
       {{"name", "kind", "years", "owner"},
        {"Joe", "cat", "4", "Bob"},
        {"Rex", "dog", "11", "Ann"},
        {"Tom", "cat", "2", "Ann"}}},
      // No common attribute: the product.
      {"SHOW ages JOIN PROJECT ( owner ) owners ;",
       {{"years", "owner"}, {"4", "Ann"}, {"4", "Bob"}, {"7", "Ann"}, {"7", "Bob"}}},
      // A relation joined with itself: the animals of one kind as another.
      {"SHOW PROJECT ( name , other ) ( animals JOIN RENAME ( other , kind , age ) animals ) ;",
       {{"name", "other"},
        {"Joe", "Joe"},
        {"Joe", "Tom"},
        {"Rex", "Rex"},
        {"Tom", "Joe"},
        {"Tom", "Tom"}}},
      {"SHOW ( ( PROJECT ( years ) animals ) DIFFERENCE ( ( ages ) ) ) UNION ages ;",
       {{"years"}, {"11"}, {"2"}, {"4"}, {"7"}}},
      {"SHOW PROJECT ( years ) animals INTERSECT ages ;", {{"years"}, {"4"}}},
      // Empty operands.
      {"SHOW owners DIFFERENCE nobody ;",
       {{"owner", "name"}, {"Ann", "Rex"}, {"Bob", "Joe"}, {"Ann", "Tom"}}},
      {"SHOW nobody UNION owners ;",
       {{"owner", "name"}, {"Ann", "Rex"}, {"Bob", "Joe"}, {"Ann", "Tom"}}},
      {"SHOW animals JOIN nobody ;", {{"name", "kind", "years", "owner"}}},
      {"SHOW PROJECT ( kind ) SELECT ( years 100 > ) animals PRODUCT ages ;", {{"kind", "years"}}},
      // Errors name the operator and its token.
      {"SHOW animals UNION owners ;",
       {},
       "UNION at token 3 needs relations of the same shape: animals has 3 attributes, owners 2"},
      {"SHOW animals PRODUCT owners ;",
       {},
       "PRODUCT at token 3 finds name in both animals and owners: rename one side first"},
      {"SHOW RENAME ( a b ) animals ;",
       {},
       "RENAME at token 2 gives 2 names to animals, which has 3 attributes"},
      {"SHOW SELECT ( years old = ) animals ;",
       {},
       "\"old\" is not a number (attribute years) at token 4"},
      {"SHOW animals JOIN dogs ;", {}, "no relation named dogs"},
      {"SHOW ( animals ;", {}, "expected \")\" at token 4, found \";\""},
  };
  for (const Case& c : cases) {
    const ExecuteResult result = database.execute(c.line);
    EXPECT_EQ(result.error, c.error) << c.line;
    EXPECT_EQ(result.succeeded, c.error.empty()) << c.line;
    // Fatal, so the first line that shows a relation when it should not, or fails to show one,
    // ends the test.
    ASSERT_EQ(result.shown.has_value(), c.error.empty()) << c.line;
    if (result.shown) {
      EXPECT_EQ(table(*result.shown), c.result) << c.line;
    }
  }
  // SHOW stores nothing: after all the lines only SetUp's relations are left, in the order of
  // their creation.
  EXPECT_EQ(database.relationNames(),
            (std::vector<std::string>{"animals", "owners", "nobody", "ages"}));
}

TEST_F(ExpressionStatementsTest, AssignmentCreatesARelationKeyedOnAllItsAttributes) {
  ASSERT_EQ(database.execute("cats <- PROJECT ( name kind ) SELECT ( kind cat = ) animals ;").error,
            "");
  // The operands differ in attribute names but not in shape. The result takes the names of the
  // left one, as the schema below confirms.
  ASSERT_EQ(database.execute("both <- owners UNION RENAME ( a , b ) nobody ;").error, "");
  // Named for its target, the types kept, no key flags.
  EXPECT_EQ(contentsOf(*database.findRelation("cats")),
            contentsOf("cats", {{"name", "VARCHAR(10)"}, {"kind", "VARCHAR(8)"}},
                       {{"Joe", "cat"}, {"Tom", "cat"}}));
  EXPECT_EQ(database.schema("both"), "CREATE TABLE both ( owner VARCHAR(5) , name VARCHAR(12) ) ;");
  // The key is all attributes, and the new relation takes statements like any.
  for (const Case& c : std::vector<Case>{
           {"INSERT INTO cats VALUES FROM ( Joe , cow ) ;", {}, ""},
           {"INSERT INTO cats VALUES FROM ( Joe , cat ) ;",
            {},
            "cats already holds the key name = Joe, kind = cat"},
           {"UPDATE cats SET ( kind = cat ) WHERE ( kind cow = ) ;",
            {},
            "cats already holds the key name = Joe, kind = cat"},
           {"INSERT INTO cats VALUES FROM ( Annabelle_Lee , cat ) ;",
            {},
            "\"Annabelle_Lee\" is longer than 10 bytes (attribute name VARCHAR(10))"},
       }) {
    // The lines build on each other. Joe with cow goes in because the key covers kind too, and it
    // gives the UPDATE a tuple whose change to cat clashes with the first Joe. Annabelle_Lee has
    // 13 bytes, too many for the 10 that cats took over from animals.
    EXPECT_EQ(database.execute(c.line).error, c.error) << c.line;
  }
  // The refused UPDATE and INSERTs left no trace, and the one accepted tuple stands at the end.
  EXPECT_EQ(tableNamed("cats"),
            (Tuples{{"name", "kind"}, {"Joe", "cat"}, {"Tom", "cat"}, {"Joe", "cow"}}));
  // The relation is a value: changing it leaves animals as it was.
  EXPECT_EQ(tableNamed("animals").size(), 4U);

  // A target must be new, and it does not exist yet while its own expression is evaluated, so an
  // assignment of dogs to dogs finds no such relation.
  for (const Case& c : std::vector<Case>{
           {"cats <- animals ;", {}, "a relation named cats already exists"},
           {"dogs <- SELECT ( kind dog = ) pets ;", {}, "no relation named pets"},
           {"dogs <- animals PRODUCT animals ;",
            {},
            "PRODUCT at token 4 finds name in both animals and animals: rename one side first"},
           {"dogs <- dogs ;", {}, "no relation named dogs"},
       }) {
    EXPECT_EQ(database.execute(c.line).error, c.error) << c.line;
  }
  // None of the refused assignments left a dogs relation behind.
  EXPECT_EQ(database.relationNames(),
            (std::vector<std::string>{"animals", "owners", "nobody", "ages", "cats", "both"}));
  // An empty result is a relation too.
  ASSERT_EQ(database.execute("none <- SELECT ( years 100 > ) animals ;").error, "");
  EXPECT_EQ(tableNamed("none"), (Tuples{{"name", "kind", "years"}}));
}

TEST_F(ExpressionStatementsTest, InsertFromRelationAppendsEveryTuple) {
  // The key attribute is narrower here than in animals, 3 bytes against 10. That does not make the
  // shapes differ; only a value that is too long is refused.
  ASSERT_EQ(database
                .execute("CREATE TABLE pets ( pet VARCHAR(3) , kind VARCHAR(8) , age INTEGER ) "
                         "PRIMARY KEY ( pet ) ;")
                .error,
            "");
  // Names may differ; the shapes agree. The key index follows the new tuples.
  for (const Case& c : std::vector<Case>{
           {"INSERT INTO pets VALUES FROM RELATION SELECT ( kind cat = ) animals ;", {}, ""},
           {"INSERT INTO pets VALUES FROM RELATION SELECT ( kind cat = ) animals ;",
            {},
            "pets already holds the key pet = Joe"},
           {"INSERT INTO pets VALUES FROM ( Tom , dog , 1 ) ;",
            {},
            "pets already holds the key pet = Tom"},
           {"INSERT INTO pets VALUES FROM RELATION SELECT ( years 100 > ) animals ;", {}, ""},
           {"DELETE FROM pets WHERE ( pet Joe = ) ;", {}, ""},
           {"INSERT INTO pets VALUES FROM RELATION SELECT ( name Joe = ) animals ;", {}, ""},
       }) {
    // The order matters: the first line adds Joe and Tom, the second must then clash, and the
    // insert of a single Tom shows that the index learned the keys added from a relation. Joe can
    // return at the end only because the DELETE freed his key.
    EXPECT_EQ(database.execute(c.line).error, c.error) << c.line;
  }
  // Joe follows Tom because he was deleted and then appended again.
  EXPECT_EQ(tableNamed("pets"),
            (Tuples{{"pet", "kind", "age"}, {"Tom", "cat", "2"}, {"Joe", "cat", "4"}}));
}

// Every refusal leaves the target as it was, its key index too; a clash or a
// value too long at the last tuple is found before the first one is added.
TEST_F(ExpressionStatementsTest, InsertFromRelationIsAllOrNothing) {
  // Adds one tuple to pets for a later clash, an empty keepers with a key on owner, and an animal
  // whose name is too long for pets.
  for (const std::string line : {
           "CREATE TABLE pets ( pet VARCHAR(3) , kind VARCHAR(8) , age INTEGER ) "
           "PRIMARY KEY ( pet ) ;",
           "INSERT INTO pets VALUES FROM ( Tom , emu , 9 ) ;",
           "CREATE TABLE keepers ( owner VARCHAR(5) , pet VARCHAR(12) ) PRIMARY KEY ( owner ) ;",
           "INSERT INTO animals VALUES FROM ( Whiskers , cat , 1 ) ;",
       }) {
    ASSERT_EQ(database.execute(line).error, "") << line;
  }
  // Taken after the setup above and before the first refusal, these are what each refused line
  // must leave unchanged.
  const Tuples pets = tableNamed("pets");
  const Tuples animals = tableNamed("animals");
  for (const Case& c : std::vector<Case>{
           {"INSERT INTO dogs VALUES FROM RELATION animals ;", {}, "no relation named dogs"},
           {"INSERT INTO pets VALUES FROM RELATION owners ;",
            {},
            "INSERT at token 1 needs relations of the same shape: pets has 3 attributes, "
            "owners 2"},
           {"INSERT INTO pets VALUES FROM RELATION PROJECT ( name years kind ) animals ;",
            {},
            "INSERT at token 1 needs relations of the same shape: attribute 2 is kind "
            "VARCHAR(8) in pets, years INTEGER in animals"},
           {"INSERT INTO pets VALUES FROM RELATION animals JOIN nothing ;",
            {},
            "no relation named nothing"},
           // Tom is in pets already; Joe and Rex come before him.
           {"INSERT INTO pets VALUES FROM RELATION SELECT ( name Whiskers != ) animals ;",
            {},
            "pets already holds the key pet = Tom"},
           // Whiskers is the last cat.
           {"INSERT INTO pets VALUES FROM RELATION SELECT ( kind cat = years 4 != ) animals ;",
            {},
            "\"Whiskers\" is longer than 3 bytes (attribute pet VARCHAR(3))"},
           // Ann keeps two pets: two tuples of the value with one key.
           {"INSERT INTO keepers VALUES FROM RELATION owners ;",
            {},
            "the INSERT gives two tuples of keepers the key owner = Ann"},
           {"INSERT INTO animals VALUES FROM RELATION SELECT ( years 3 > ) animals ;",
            {},
            "animals already holds the key name = Joe"},
       }) {
    // The selection of cats whose age is not 4 yields Tom, already a key in pets, and then
    // Whiskers. The message expected is the one about length, so the widths of all tuples are
    // checked before any key is.
    EXPECT_EQ(database.execute(c.line).error, c.error) << c.line;
    EXPECT_EQ(tableNamed("pets"), pets) << c.line;
    EXPECT_EQ(tableNamed("keepers"), (Tuples{{"owner", "pet"}})) << c.line;
    EXPECT_EQ(tableNamed("animals"), animals) << c.line;
  }
  // The indexes hold what the relations hold, and no more.
  for (const Case& c : std::vector<Case>{
           {"INSERT INTO keepers VALUES FROM RELATION SELECT ( owner Ann != ) owners ;", {}, ""},
           {"INSERT INTO keepers VALUES FROM ( Ann , Rex ) ;", {}, ""},
           {"INSERT INTO keepers VALUES FROM ( Bob , Rex ) ;",
            {},
            "keepers already holds the key owner = Bob"},
           {"INSERT INTO pets VALUES FROM ( Joe , cat , 4 ) ;", {}, ""},
       }) {
    // Ann and Joe are accepted although refused inserts carried them before: a key left in an
    // index by a refusal would show up here as a clash.
    EXPECT_EQ(database.execute(c.line).error, c.error) << c.line;
  }
  // Bob came from the relation and Ann from the single insert, in that order.
  EXPECT_EQ(tableNamed("keepers"), (Tuples{{"owner", "pet"}, {"Bob", "Joe"}, {"Ann", "Rex"}}));
}

}  // namespace
}  // namespace minidb
