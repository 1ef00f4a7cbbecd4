/*
 * Runs relational expressions against a small in-memory catalog and compares the name, columns,
 * rows and row order of each result, or the exact text of the error, with what is expected. Each
 * test gets a fresh fixture whose constructor fills the engine, so a table added by one test does
 * not reach another. An expression is split into tokens and passed to evaluateExpression with the
 * engine. value() renders the outcome for comparison, while errorOf() expects a failure and
 * returns its message. The rows are chosen so that duplicates, unmatched tuples and differing
 * VARCHAR sizes show up in the results.
 */
#include "database/ExpressionEvaluator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/RelationFixtures.h"
#include "support/CapturedOutput.h"
#include "support/ExpressionTokens.h"

namespace minidb {
namespace {

using testing::Column;
using testing::Contents;
using testing::contentsOf;
using testing::makeRelation;
using testing::Tuples;

// Only name is a key. Evaluated results carry no key flags, so expectations pass these columns
// through unkeyed().
const std::vector<Column> kAnimals = {
    {"name", "VARCHAR(10)", true}, {"kind", "VARCHAR(8)"}, {"years", "INTEGER"}};
// Joe and Kit agree on kind and years, so a projection onto those two attributes meets a
// duplicate. Changing either row changes the projection, selection and join expectations below.
const Tuples kAnimalRows = {
    {"Joe", "cat", "4"}, {"Rex", "dog", "11"}, {"Tom", "cat", "2"}, {"Kit", "cat", "4"}};
// The sizes differ on purpose from animals, where name is VARCHAR(10): a join or union has to pick
// the larger one.
const std::vector<Column> kOwners = {{"owner", "VARCHAR(5)", true}, {"name", "VARCHAR(12)", true}};
// Ann owns two animals, Max is not in animals, and Kit has no owner, so a join with animals
// repeats one owner and drops Cy.
const Tuples kOwnerRows = {{"Ann", "Rex"}, {"Bob", "Joe"}, {"Ann", "Tom"}, {"Cy", "Max"}};

// The same attributes as the catalog's relations, without key flags.
std::vector<Column> unkeyed(std::vector<Column> columns) {
  // The parameter is a copy, so the shared constants keep their flags for the constructor.
  for (Column& column : columns) column.key = false;
  return columns;
}

class ExpressionEvaluatorTest : public ::testing::Test {
 protected:
  // pets has two VARCHAR attributes, like owners, but under other names and sizes, for matching by
  // position. nobody has the shape of owners without rows, for the empty cases. ages holds a 7
  // that no animal has.
  ExpressionEvaluatorTest() {
    engine.createTable(makeRelation("animals", kAnimals, kAnimalRows));
    engine.createTable(makeRelation("owners", kOwners, kOwnerRows));
    engine.createTable(makeRelation("pets", {{"pet", "VARCHAR(12)"}, {"kind", "VARCHAR(3)"}},
                                    {{"Max", "cow"}, {"Tom", "cat"}, {"Rex", "emu"}}));
    engine.createTable(makeRelation("nobody", unkeyed(kOwners), {}));
    engine.createTable(makeRelation("ages", {{"years", "INTEGER"}}, {{"4"}, {"11"}, {"7"}}));
  }

  // The value of `expression`, or the relation "error" holding the message.
  Contents value(const std::string& expression) {
    std::string error;
    const std::optional<Relation> result =
        evaluateExpression(testing::expressionTokens(expression), engine, error);
    // The evaluator must report through its error argument and print nothing, whether it succeeds
    // or fails.
    EXPECT_EQ(output.text(), "") << expression;
    // A failure becomes a relation with the message as its column name, so the failed comparison
    // shows the reason and the empty optional is never dereferenced.
    if (!result) return contentsOf("error", {{error}}, {});
    EXPECT_EQ(error, "") << expression;
    return contentsOf(*result);
  }

  // EXPECT_FALSE does not end the test, so the caller still compares the message when an
  // expression unexpectedly succeeds.
  std::string errorOf(const std::string& expression) {
    std::string error;
    EXPECT_FALSE(evaluateExpression(testing::expressionTokens(expression), engine, error))
        << expression;
    return error;
  }

  // The pointer is dereferenced unchecked, so name must be a table already created in the engine.
  const Relation& table(const std::string& name) { return *engine.getTableFromName(name); }

  DBEngine engine;
  testing::CapturedOutput output;  // nothing may be printed
};

TEST_F(ExpressionEvaluatorTest, ARelationStandsForItselfWithoutKeyFlags) {
  EXPECT_EQ(value("animals"), contentsOf("animals", unkeyed(kAnimals), kAnimalRows));
  EXPECT_EQ(value("( ( owners ) )"), contentsOf("owners", unkeyed(kOwners), kOwnerRows));
  EXPECT_EQ(errorOf("dogs"), "no relation named dogs");
  EXPECT_EQ(errorOf("animals UNION ( dogs )"), "no relation named dogs");
  // Token positions in these messages start at 2: here owners is token 2 and the stray parenthesis
  // token 3.
  EXPECT_EQ(errorOf("owners )"), "expected " + testing::anOperator() + " at token 3, found \")\"");
}

// Conditions are postfix: "years 3 >" means years > 3. That keeps Joe, Rex and Kit, and "kind cat
// =" then removes Rex.
TEST_F(ExpressionEvaluatorTest, Select) {
  const std::vector<Column> columns = unkeyed(kAnimals);
  EXPECT_EQ(value("SELECT ( kind cat = ) animals"),
            contentsOf("animals", columns,
                       {{"Joe", "cat", "4"}, {"Tom", "cat", "2"}, {"Kit", "cat", "4"}}));
  // Integers compare as numbers; every comparison must hold.
  EXPECT_EQ(value("SELECT ( years 3 > kind cat = ) animals"),
            contentsOf("animals", columns, {{"Joe", "cat", "4"}, {"Kit", "cat", "4"}}));
  // A selection that matches nothing is a relation with all its columns and no rows, not an error.
  EXPECT_EQ(value("SELECT ( kind \"bird\" = ) animals"), contentsOf("animals", columns, {}));
  EXPECT_EQ(value("SELECT ( owner Ann = ) nobody"), contentsOf("nobody", unkeyed(kOwners), {}));
  // The WHERE rules, through the condition of the relation at hand.
  EXPECT_EQ(errorOf("SELECT ( years four = ) animals"),
            "\"four\" is not a number (attribute years) at token 4");
  // The condition is checked against the projected relation, which still goes by the name animals.
  EXPECT_EQ(errorOf("SELECT ( colour red = ) PROJECT ( name ) animals"),
            "neither \"colour\" nor \"red\" is an attribute of animals at token 4");
}

TEST_F(ExpressionEvaluatorTest, ProjectKeepsTheListedOrderAndTheFirstOfEachTuple) {
  // The four rows project to (4, cat), (11, dog), (2, cat) and (4, cat). The last, from Kit,
  // repeats Joe's and is dropped, leaving the first occurrences in order.
  EXPECT_EQ(value("PROJECT ( years , kind ) animals"),
            contentsOf("animals", {{"years", "INTEGER"}, {"kind", "VARCHAR(8)"}},
                       {{"4", "cat"}, {"11", "dog"}, {"2", "cat"}}));
  EXPECT_EQ(value("PROJECT ( owner ) nobody"), contentsOf("nobody", {{"owner", "VARCHAR(5)"}}, {}));
  EXPECT_EQ(errorOf("PROJECT ( name colour ) animals"),
            "PROJECT at token 2 names colour, which is not an attribute of animals");
  EXPECT_EQ(errorOf("PROJECT ( name name ) animals"), "PROJECT at token 2 names name twice");
}

TEST_F(ExpressionEvaluatorTest, ResultsShareTheCatalogsColumnsWhereTheyCan) {
  std::string error;
  const auto shareColumn = [](const Relation& left, const Relation& right, int k) {
    const auto column = static_cast<std::size_t>(k);
    return left.attributeList()[column].sharesCellsWith(right.attributeList()[column]);
  };
  // The names are all different, so PROJECT drops no row and the column can be reused whole;
  // RENAME changes only its name.
  const Relation projected =
      evaluateExpression(testing::expressionTokens("RENAME ( n ) PROJECT ( name ) animals"), engine,
                         error)
          .value();
  EXPECT_TRUE(shareColumn(projected, table("animals"), 0));
  // Every animal's years exceed 0, so the selection keeps all rows and has no need to copy cells.
  const Relation all =
      evaluateExpression(testing::expressionTokens("SELECT ( years 0 > ) animals"), engine, error)
          .value();
  EXPECT_TRUE(shareColumn(all, table("animals"), 2));
}

// The n-th new name goes to the n-th attribute, whose type and cells stay in place. In the swap
// below, the owners' cells end up under name, still VARCHAR(5).
TEST_F(ExpressionEvaluatorTest, RenameIsPositional) {
  EXPECT_EQ(value("RENAME ( who , pet ) owners"),
            contentsOf("owners", {{"who", "VARCHAR(5)"}, {"pet", "VARCHAR(12)"}}, kOwnerRows));
  // Names may move between positions.
  EXPECT_EQ(value("RENAME ( name owner ) owners"),
            contentsOf("owners", {{"name", "VARCHAR(5)"}, {"owner", "VARCHAR(12)"}}, kOwnerRows));
  EXPECT_EQ(errorOf("RENAME ( a ) owners"),
            "RENAME at token 2 gives 1 names to owners, which has 2 attributes");
  EXPECT_EQ(errorOf("RENAME ( a b c ) ages"),
            "RENAME at token 2 gives 3 names to ages, which has 1 attribute");
  EXPECT_EQ(errorOf("RENAME ( a a ) owners"), "RENAME at token 2 gives the name a twice");
}

TEST_F(ExpressionEvaluatorTest, UnionDifferenceAndIntersectionMatchByPosition) {
  const std::vector<Column> columns = {{"owner", "VARCHAR(12)"}, {"name", "VARCHAR(12)"}};
  const std::vector<Column> leftColumns = unkeyed(kOwners);
  // pets' attributes are named otherwise: the left's names are kept, and a
  // union's VARCHAR takes the larger size.
  EXPECT_EQ(value("owners UNION pets"), contentsOf("owners", columns,
                                                   {{"Ann", "Rex"},
                                                    {"Bob", "Joe"},
                                                    {"Ann", "Tom"},
                                                    {"Cy", "Max"},
                                                    {"Max", "cow"},
                                                    {"Tom", "cat"},
                                                    {"Rex", "emu"}}));
  // The right side selects no rows, yet kind still widens from VARCHAR(3) to VARCHAR(12): the
  // result's types come from the operands' columns, not from their rows.
  EXPECT_EQ(value("pets UNION RENAME ( pet kind ) SELECT ( owner Max = ) owners"),
            contentsOf("pets", {{"pet", "VARCHAR(12)"}, {"kind", "VARCHAR(12)"}},
                       {{"Max", "cow"}, {"Tom", "cat"}, {"Rex", "emu"}}));
  EXPECT_EQ(value("owners UNION owners"), contentsOf("owners", leftColumns, kOwnerRows));
  // An empty left side still gives the result its name and attribute names.
  EXPECT_EQ(value("nobody UNION owners"),
            contentsOf("nobody", {{"owner", "VARCHAR(5)"}, {"name", "VARCHAR(12)"}}, kOwnerRows));
  const Tuples shared = {{"Tom", "cat"}};
  const std::string tomTheCat = "RENAME ( owner name ) SELECT ( pet Tom = ) pets";
  // Evaluated left to right, the union's five rows are intersected down to one, and the union's
  // widened columns remain. Were INTERSECT to bind tighter, all five rows would be left.
  EXPECT_EQ(value("owners UNION " + tomTheCat + " INTERSECT " + tomTheCat),
            contentsOf("owners", columns, shared));
  EXPECT_EQ(value("pets DIFFERENCE " + tomTheCat),
            contentsOf("pets", {{"pet", "VARCHAR(12)"}, {"kind", "VARCHAR(3)"}},
                       {{"Max", "cow"}, {"Rex", "emu"}}));
  EXPECT_EQ(value("owners DIFFERENCE owners"), contentsOf("owners", leftColumns, {}));
  EXPECT_EQ(value("owners INTERSECT nobody"), contentsOf("owners", leftColumns, {}));

  EXPECT_EQ(errorOf("animals UNION owners"),
            "UNION at token 3 needs relations of the same shape: animals has 3 attributes, "
            "owners 2");
  EXPECT_EQ(errorOf("ages INTERSECT owners"),
            "INTERSECT at token 3 needs relations of the same shape: ages has 1 attribute, "
            "owners 2");
  // The first attributes differ only in VARCHAR size, which is accepted; the mismatch reported is
  // VARCHAR against INTEGER in the second.
  EXPECT_EQ(errorOf("owners DIFFERENCE PROJECT ( name years ) animals"),
            "DIFFERENCE at token 3 needs relations of the same shape: attribute 2 is name "
            "VARCHAR(12) in owners, years INTEGER in animals");
}

TEST_F(ExpressionEvaluatorTest, ProductWantsDistinctNames) {
  // The left relation varies slowest: each of the 3 ages is paired with all 3 kinds before the
  // next, giving 9 rows.
  EXPECT_EQ(value("ages PRODUCT PROJECT ( kind ) pets"),
            contentsOf("ages", {{"years", "INTEGER"}, {"kind", "VARCHAR(3)"}},
                       {{"4", "cow"},
                        {"4", "cat"},
                        {"4", "emu"},
                        {"11", "cow"},
                        {"11", "cat"},
                        {"11", "emu"},
                        {"7", "cow"},
                        {"7", "cat"},
                        {"7", "emu"}}));
  EXPECT_EQ(
      value("nobody PRODUCT ages"),
      contentsOf("nobody", {{"owner", "VARCHAR(5)"}, {"name", "VARCHAR(12)"}, {"years", "INTEGER"}},
                 {}));
  EXPECT_EQ(errorOf("owners PRODUCT animals"),
            "PRODUCT at token 3 finds name in both owners and animals: rename one side first");
  // 46341 * 46341 tuples is just over 2147483647.
  Attribute number("n", "INTEGER", false);
  // 46341 is the smallest such count: 46340 squared is 2147395600 and still fits, while 46341
  // squared is 2147488281. The RENAME below avoids the name clash, so that the size limit is what
  // refuses the product.
  for (int row = 0; row < 46341; ++row) number.addCell(std::to_string(row));
  engine.createTable(Relation("numbers", {number}));
  EXPECT_EQ(errorOf("numbers PRODUCT RENAME ( m ) numbers"),
            "PRODUCT at token 3 would hold more than 2147483647 tuples");
}

// Shared attributes appear once, in the left relation's position, followed by the right's
// remaining ones. PROJECT and RENAME apply to the operand next to them before the JOIN does.
TEST_F(ExpressionEvaluatorTest, JoinMatchesTheAttributesNamedAlike) {
  // For each owner in order, the matching animals in theirs.
  EXPECT_EQ(value("owners JOIN animals"), contentsOf("owners",
                                                     {{"owner", "VARCHAR(5)"},
                                                      {"name", "VARCHAR(12)"},
                                                      {"kind", "VARCHAR(8)"},
                                                      {"years", "INTEGER"}},
                                                     {{"Ann", "Rex", "dog", "11"},
                                                      {"Bob", "Joe", "cat", "4"},
                                                      {"Ann", "Tom", "cat", "2"}}));
  // The shared attribute takes the larger VARCHAR.
  EXPECT_EQ(
      value("PROJECT ( kind ) animals JOIN pets"),
      contentsOf("animals", {{"kind", "VARCHAR(8)"}, {"pet", "VARCHAR(12)"}}, {{"cat", "Tom"}}));
  // No name in common: the product.
  EXPECT_EQ(value("ages JOIN PROJECT ( kind ) pets"), value("ages PRODUCT PROJECT ( kind ) pets"));
  // Both names are shared, so no attribute is added, and with no tuple to match the result is
  // empty.
  EXPECT_EQ(value("owners JOIN nobody"), contentsOf("owners", unkeyed(kOwners), {}));
  EXPECT_EQ(errorOf("ages JOIN RENAME ( years x ) owners"),
            "JOIN at token 3 cannot match years: INTEGER in ages, VARCHAR(5) in owners");
}

TEST_F(ExpressionEvaluatorTest, ARelationJoinedWithItselfAfterRename) {
  // Pairs of distinct animals of one kind.
  const std::string pairs =
      "SELECT ( name other != ) ( PROJECT ( name kind ) animals JOIN RENAME ( other kind ) "
      "PROJECT ( name kind ) animals )";
  // Joining on kind pairs the three cats in 9 ways and Rex with himself. Dropping the pairs where
  // name equals other removes 3 of the 9 and Rex's, leaving 6.
  EXPECT_EQ(value(pairs),
            contentsOf("animals",
                       {{"name", "VARCHAR(10)"}, {"kind", "VARCHAR(8)"}, {"other", "VARCHAR(10)"}},
                       {{"Joe", "cat", "Tom"},
                        {"Joe", "cat", "Kit"},
                        {"Tom", "cat", "Joe"},
                        {"Tom", "cat", "Kit"},
                        {"Kit", "cat", "Joe"},
                        {"Kit", "cat", "Tom"}}));
}

TEST_F(ExpressionEvaluatorTest, OperatorsApplyLeftToRightUnlessParenthesised) {
  const std::vector<Column> columns = unkeyed(kOwners);
  const std::string ann = "SELECT ( owner Ann = ) owners";
  // The difference leaves Bob and Cy, and the union then appends Ann's two rows, so their place at
  // the end shows the order of evaluation.
  EXPECT_EQ(value("owners DIFFERENCE " + ann + " UNION " + ann),
            contentsOf("owners", columns,
                       {{"Bob", "Joe"}, {"Cy", "Max"}, {"Ann", "Rex"}, {"Ann", "Tom"}}));
  // In parentheses the union comes first and yields Ann's two rows, which the difference then
  // removes.
  EXPECT_EQ(value("owners DIFFERENCE ( " + ann + " UNION " + ann + " )"),
            contentsOf("owners", columns, {{"Bob", "Joe"}, {"Cy", "Max"}}));
  // Who owns no cat: owners minus the owners of cats.
  EXPECT_EQ(value("PROJECT ( owner ) owners DIFFERENCE PROJECT ( owner ) ( owners JOIN SELECT ( "
                  "kind cat = ) animals )"),
            contentsOf("owners", {{"owner", "VARCHAR(5)"}}, {{"Cy"}}));
}

}  // namespace
}  // namespace minidb
