/*
 * Checks that selection() returns a relation named TEMP with the input's attributes and, in their
 * old order, just the tuples whose cell is the same text as the value. Expected results are
 * spelled out as name, columns and tuples and compared through contentsOf, so a slip in one of the
 * three fails the test. The captured output shows that an unknown attribute is reported, while a
 * search that merely finds nothing stays silent.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Condition.h"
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

// Has no newline at its end; the output is compared with it whole.
constexpr const char* kNoSuchAttribute =
    "Failure to return: the requested attribute does not exist.";

// Two attributes are named "kind"; rows 0 and 2 are equal tuples.
const std::vector<Column> kColumns = {
    {"id", "INT", true}, {"kind"}, {"name", "VARCHAR(20)"}, {"shop"}, {"kind", "CHAR(1)"}};
// Holds near misses on purpose: "Fruit" differs from "fruit" in case, "apple " by a blank, "appl"
// and "fruits" by one letter. A comparison that trims, folds case or stops at a prefix picks a
// wrong row.
const Tuples kFood = {
    {"1", "fruit", "apple", "market", "x"}, {"2", "Fruit", "apple ", "market", "fruit"},
    {"1", "fruit", "apple", "market", "x"}, {"04", "", "appl", "market", "fruit"},
    {"5", "fruits", "", "market", ""},
};

// Turns row indexes into tuples, in the order given. Indexes must lie in 0 to 4, as they are not
// checked.
Tuples rowsOfFood(const std::vector<int>& rows) {
  Tuples picked;
  for (int row : rows) picked.push_back(kFood[static_cast<std::size_t>(row)]);
  return picked;
}

TEST(SelectionTest, KeepsInOrderTheTuplesWhoseCellEqualsTheValueExactly) {
  struct Case {
    std::string attribute;
    std::string value;
    std::vector<int> rows;
  };
  const Case cases[] = {
      {"kind", "fruit", {0, 2}},  // equal tuples both stay; case and suffix count
      {"kind", "Fruit", {1}},    {"kind", "", {3}},
      {"kind", "x", {}},  // only the first attribute named kind is tested
      {"name", "apple", {0, 2}}, {"name", "apple ", {1}},
      {"name", "", {4}},         {"id", "4", {}},  // cells are text: no number conversion
      {"id", "04", {3}},         {"shop", "market", {0, 1, 2, 3, 4}},
      {"kind", "vegetable", {}},
  };
  DBEngine engine;
  const Relation input = makeRelation("Food", kColumns, kFood);
  for (const Case& c : cases) {
    // A new capture each round, so that printed text is charged to the case that caused it.
    CapturedOutput output;
    const Relation selected = engine.selection(c.attribute, c.value, input);
    EXPECT_EQ(contentsOf(selected), contentsOf("TEMP", kColumns, rowsOfFood(c.rows)))
        << c.attribute << " = \"" << c.value << '"';
    // Calling equality() directly must give the same relation as going through the engine.
    EXPECT_EQ(contentsOf(equality(c.attribute, c.value, input)), contentsOf(selected));
    EXPECT_EQ(output.text(), "");
  }
  // The input was used by every case above and must still have its name, columns and tuples.
  EXPECT_EQ(contentsOf(input), contentsOf("Food", kColumns, kFood));
}

TEST(SelectionTest, ComparesShortAndLongCellsToTheirLastCharacter) {
  // Cells of up to 16 characters are compared inline, longer ones otherwise.
  const std::string longCell(40, 'w');
  const std::vector<Column> columns = {{"text"}, {"row"}};
  const Tuples tuples = {{"sixteen-letters!", "0"},
                         {"sixteen-letters?", "1"},
                         {longCell + "1", "2"},
                         {longCell + "2", "3"},
                         {longCell, "4"}};
  const Relation input = makeRelation("Texts", columns, tuples);
  DBEngine engine;
  // Searches for each row's own text and expects that row alone. The first two texts have exactly
  // 16 characters and differ in the last one; the others have 41, 41 and 40, the shortest being a
  // prefix of both longer ones.
  for (std::size_t row = 0; row < tuples.size(); ++row) {
    EXPECT_EQ(contentsOf(engine.selection("text", tuples[row][0], input)),
              contentsOf("TEMP", columns, {tuples[row]}))
        << tuples[row][0];
  }
}

TEST(SelectionTest, UnknownAttributeGivesTempWithTheAttributesAndNoTuples) {
  struct Case {
    Relation input;
    std::string attribute;
  };
  // Names are matched exactly too: "Kind" differs in case, "id " by a blank, and the empty name
  // matches nothing.
  const Case cases[] = {{makeRelation("Food", kColumns, kFood), "Kind"},
                        {makeRelation("Food", kColumns, kFood), ""},
                        {makeRelation("Empty", kColumns, {}), "id "},
                        {Relation("Bare"), "id"}};
  DBEngine engine;
  for (const Case& c : cases) {
    CapturedOutput output;
    const Relation selected = engine.selection(c.attribute, "fruit", c.input);
    EXPECT_EQ(output.text(), kNoSuchAttribute) << c.attribute;
    // Bare has no attributes to hand on, so its TEMP has none either.
    const std::vector<Column> columns = c.input.getSize() == 0 ? std::vector<Column>{} : kColumns;
    EXPECT_EQ(contentsOf(selected), contentsOf("TEMP", columns, {})) << c.attribute;
  }
}

TEST(SelectionTest, RelationWithoutTuplesGivesTempWithItsAttributes) {
  DBEngine engine;
  CapturedOutput output;
  // The attribute exists, so finding no tuple is no error and prints nothing. The input is itself
  // called TEMP, which must not matter.
  EXPECT_EQ(contentsOf(engine.selection("kind", "", makeRelation("TEMP", kColumns, {}))),
            contentsOf("TEMP", kColumns, {}));
  EXPECT_EQ(output.text(), "");
}

}  // namespace
}  // namespace minidb
