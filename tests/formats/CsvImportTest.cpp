// CSV in (relationFromCsv, importCsvFile) and out (relationAsCsv,
// exportCsvFile, relationAsTsv).
#include "formats/CsvImport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/Database.h"
#include "formats/RelationText.h"
#include "support/Relations.h"
#include "support/TemporaryDirectory.h"

namespace minidb {
namespace {

using testing::relationOf;
using testing::schemaOf;
using testing::tuplesOf;

std::optional<Relation> import(const std::string& text, std::string& error) {
  error.clear();
  return relationFromCsv(text, "t", error);
}

TEST(CsvImportTest, InfersEachColumnsTypeFromEveryCell) {
  const struct {
    std::string column;  // the header and cells, one a line
    std::string type;
  } cases[] = {
      {"a\n1\n-5\n0\n", "a INTEGER"},
      {"a\n-9223372036854775808\n9223372036854775807\n", "a INTEGER"},
      {"a\n9223372036854775808\n", "a VARCHAR(19)"},
      {"a\n-9223372036854775809\n", "a VARCHAR(20)"},
      {"a\n1\n007\n", "a VARCHAR(3)"},
      {"a\n+7\n", "a VARCHAR(2)"},
      {"a\n-0\n", "a VARCHAR(2)"},
      {"a\n1\n\"\"\n", "a VARCHAR(1)"},
      {"a\n 1\n", "a VARCHAR(2)"},
      {"a\n", "a VARCHAR(1)"},
      {"a\n\"\"\n", "a VARCHAR(1)"},
      // The length is in bytes: "é" takes two.
      {"a\ncafé\nx\n", "a VARCHAR(5)"},
  };
  for (const auto& c : cases) {
    std::string error;
    std::optional<Relation> relation = import(c.column, error);
    ASSERT_TRUE(relation) << c.column << error;
    EXPECT_EQ(schemaOf(*relation), std::vector<std::string>{c.type}) << c.column;
  }
}

TEST(CsvImportTest, BuildsTheRelationInFileOrderWithoutKeyFlags) {
  std::string error;
  std::optional<Relation> relation =
      import("\xEF\xBB\xBFname,years,city\r\nJoe,4,\"New York\"\r\nRex,-11,\" \"\r\n", error);
  ASSERT_TRUE(relation) << error;
  EXPECT_EQ(relation->getTableName(), "t");
  EXPECT_EQ(schemaOf(*relation),
            (std::vector<std::string>{"name VARCHAR(3)", "years INTEGER", "city VARCHAR(8)"}));
  EXPECT_EQ(tuplesOf(*relation),
            (std::vector<std::vector<std::string>>{{"Joe", "4", "New York"}, {"Rex", "-11", " "}}));
}

TEST(CsvImportTest, TheImportedRelationEntersTheCatalog) {
  std::string error;
  std::optional<Relation> relation = import("name,years\nJoe,4\nRex,11\n", error);
  ASSERT_TRUE(relation) << error;
  Database database;
  ASSERT_TRUE(database.addRelation(*relation).succeeded);
  EXPECT_EQ(database.schema("t"), "CREATE TABLE t ( name VARCHAR(3) , years INTEGER ) ;");
  // The key is all attributes: the same tuple again is refused, another not.
  EXPECT_FALSE(database.execute("INSERT INTO t VALUES FROM ( Joe , 4 ) ;").succeeded);
  EXPECT_TRUE(database.execute("INSERT INTO t VALUES FROM ( Joe , 5 ) ;").succeeded);
}

TEST(CsvImportTest, RefusesTheWholeFileWithTheRecordsLine) {
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"", "no header line"},
      {"\xEF\xBB\xBF", "no header line"},
      {"a,b\n1,\"2\n", "line 2: unclosed quote"},
      {"a,b\n1,2\n3,4\"\n", "line 3: a quote inside an unquoted field"},
      {"a,b\n\"1\"2,3\n", "line 2: characters after a closing quote"},
      {"a,b\n1,2\n3\n", "line 3: 1 field where the header has 2"},
      {"a,b\n1,2,3\n", "line 2: 3 fields where the header has 2"},
      {"a,b\n1,2\n\n", "line 3: 1 field where the header has 2"},
      {"a,b\n1,\"two\nlines\"\n", "line 2: a cell holds a line break"},
      {"a,b\n1,2\nx,\"cr\r\"\n", "line 3: a cell holds a line break"},
      {std::string("a\nn\0l\n", 6), "line 2: a cell holds a NUL byte"},
      {"a,b\n1,2\n3,4\n1,2\n", "line 4: the tuple repeats an earlier one"},
      {"a,b\n\"x,y\",2\n3,4\n\"x,y\",2\n", "line 4: the tuple repeats an earlier one"},
      {"a b\n1\n", "line 1: \"a b\" is not a valid attribute name"},
      {"a,1b\n", "line 1: \"1b\" is not a valid attribute name"},
      {"a,\n", "line 1: \"\" is not a valid attribute name"},
      {"SELECT\n", "line 1: \"SELECT\" is not a valid attribute name"},
      {"caf\xC3\xA9\n", "line 1: \"caf\xC3\xA9\" is not a valid attribute name"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF"
       "a\n",
       "line 1: \"\xEF\xBB\xBF"
       "a\" is not a valid attribute name"},
      {std::string(65, 'n') + "\n",
       "line 1: \"" + std::string(65, 'n') + "\" is not a valid attribute name"},
      {"a,b,a\n", "line 1: the attribute name a appears twice"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(import(c.text, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(CsvExportTest, WritesTheHeaderAndTuplesWithCrlfAndQuotesWhereNeeded) {
  Relation relation =
      relationOf("r", {Attribute("name", "VARCHAR(9)", true), Attribute("n", "INTEGER", false)},
                 {{"Joe", "4"}, {"a,b", "-1"}, {"say \"x\"", "0"}, {"", "2"}, {" pad ", "3"}});
  EXPECT_EQ(relationAsCsv(relation),
            "name,n\r\nJoe,4\r\n\"a,b\",-1\r\n\"say \"\"x\"\"\",0\r\n,2\r\n pad ,3\r\n");
  // A lone empty field is quoted, so that its record is no blank line.
  EXPECT_EQ(relationAsCsv(relationOf("r", {Attribute("a", "VARCHAR(1)", false)}, {{"x"}, {""}})),
            "a\r\nx\r\n\"\"\r\n");
  EXPECT_EQ(relationAsCsv(Relation("r", {Attribute("a", "INTEGER", false)})), "a\r\n");
}

TEST(CsvExportTest, ImportOfAnExportGivesBackTheNamesAndTuples) {
  Relation original = testing::awkwardValues();
  testing::TemporaryDirectory directory;
  const std::string path = (directory / "people.csv").string();
  std::string error;
  ASSERT_TRUE(exportCsvFile(original, path, error)) << error;
  std::optional<Relation> imported = importCsvFile(path, "back", error);
  ASSERT_TRUE(imported) << error;
  EXPECT_EQ(imported->getAttributeNames(), original.getAttributeNames());
  EXPECT_EQ(tuplesOf(*imported), tuplesOf(original));
  // Types are inferred afresh: the key flag does not travel.
  EXPECT_EQ(schemaOf(*imported),
            (std::vector<std::string>{"id INTEGER", "name VARCHAR(13)", "note VARCHAR(15)"}));
}

TEST(CsvExportTest, FileErrorsNameTheFile) {
  testing::TemporaryDirectory directory;
  std::string error;
  const std::string missing = (directory / "missing.csv").string();
  EXPECT_FALSE(importCsvFile(missing, "t", error));
  EXPECT_EQ(error, "cannot open " + missing + ": No such file or directory");
  EXPECT_FALSE(importCsvFile(directory.path().string(), "t", error));
  EXPECT_EQ(error, directory.path().string() + " is a directory");
  const std::string bad = (directory / "bad.csv").string();
  testing::writeFile(bad, "a\n\"x\n");
  EXPECT_FALSE(importCsvFile(bad, "t", error));
  EXPECT_EQ(error, bad + ": line 2: unclosed quote");
  EXPECT_FALSE(
      exportCsvFile(testing::awkwardValues(), (directory / "no/such.csv").string(), error));
  EXPECT_EQ(error,
            "cannot write " + (directory / "no/such.csv").string() + ": No such file or directory");
}

TEST(TsvTest, SeparatesByTabsAndEscapesTabsLineBreaksAndBackslashes) {
  Relation relation = relationOf(
      "r", {Attribute("a", "VARCHAR(9)", false), Attribute("b", "INTEGER", false)},
      {{"x\ty", "1"}, {"two\nlines", "-2"}, {"back\\slash", "3"}, {"", "4"}, {"a,\"q\"", "5"}});
  EXPECT_EQ(relationAsTsv(relation),
            "a\tb\nx\\ty\t1\ntwo\\nlines\t-2\nback\\\\slash\t3\n\t4\na,\"q\"\t5\n");
}

}  // namespace
}  // namespace minidb
