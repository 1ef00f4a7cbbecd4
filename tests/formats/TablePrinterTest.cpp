/*
 * Compares the whole text that formatTable makes of small fixture relations with literal tables,
 * so that widths, alignment, the dashed rule and the closing count line are all fixed to the byte.
 */
#include "formats/TablePrinter.h"

#include <gtest/gtest.h>

#include "engine/RelationFixtures.h"

namespace minidb {
namespace {

using testing::makeRelation;

TEST(TablePrinterTest, ColumnsAsWideAsTheirWidestCellOrName) {
  // A column takes the width of its longest cell or name, and its rule is two dashes wider: years
  // is 5 wide, so it has 7 dashes and 11 gets three blanks before it.
  const Relation animals = makeRelation(
      "animals", {{"name", "VARCHAR(10)"}, {"kind", "VARCHAR(8)"}, {"years", "INTEGER"}},
      {{"Joe", "cat", "4"}, {"Rex", "dog", "11"}});
  EXPECT_EQ(formatTable(animals),
            " name | kind | years\n"
            "------+------+-------\n"
            " Joe  | cat  |     4\n"
            " Rex  | dog  |    11\n"
            "(2 rows)\n");
}

TEST(TablePrinterTest, Alignment) {
  // INTEGER cells stand right, text left, names left; a cell wider than its
  // name widens the column; no line ends in blanks, even after an empty
  // last cell.
  const Relation r = makeRelation("r", {{"n", "INTEGER"}, {"text", "VARCHAR(20)"}},
                                  {{"-12345", "a"}, {"7", ""}, {"0", "a longer text"}});
  EXPECT_EQ(formatTable(r),
            " n      | text\n"
            "--------+---------------\n"
            " -12345 | a\n"
            "      7 |\n"
            "      0 | a longer text\n"
            "(3 rows)\n");
}

TEST(TablePrinterTest, WidthsCountCharactersNotBytes) {
  const Relation r = makeRelation("r", {{"städte", "VARCHAR(20)"}, {"n", "INTEGER"}},
                                  {{"Zürich", "1"}, {"東京", "22"}});
  EXPECT_EQ(formatTable(r),
            " städte | n\n"
            "--------+----\n"
            " Zürich |  1\n"
            " 東京     | 22\n"  // two characters, padded to six
            "(2 rows)\n");
}

// The count line is singular for exactly one row and plural for none; header and rule are printed
// even without rows.
TEST(TablePrinterTest, Counts) {
  EXPECT_EQ(formatTable(makeRelation("r", {{"a", "INTEGER"}}, {})),
            " a\n"
            "---\n"
            "(0 rows)\n");
  EXPECT_EQ(formatTable(makeRelation("r", {{"a", "INTEGER"}}, {{"1"}})),
            " a\n"
            "---\n"
            " 1\n"
            "(1 row)\n");
  // Without attributes there is no header or rule either, just the count.
  EXPECT_EQ(formatTable(Relation("empty")), "(0 rows)\n");
}

}  // namespace
}  // namespace minidb
