// CSV and TSV in (relationFromText, importTextFile) and out (relationAsCsv,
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

using Tuples = std::vector<std::vector<std::string>>;

// Imports text as a relation named "t" for tests that do not look at the notices, which are
// dropped. The error is cleared first, so a message left by an earlier call cannot be taken for
// this one's.
std::optional<Relation> import(const std::string& text, std::string& error,
                               TextFormat format = TextFormat::kCsv) {
  error.clear();
  std::vector<std::string> notices;
  return relationFromText(text, format, "t", notices, error);
}

TEST(CsvImportTest, InfersEachColumnsTypeFromEveryCell) {
  // An integer column must fit 64 signed bits: 9223372036854775807 does, while one more turns the
  // column into text of 19 bytes. 007 and +7 are text because a number would lose the zeros or the
  // sign, and -0 is REAL because an integer has no negative zero. 1e999 is too large for a double.
  // One cell that is no number makes the whole column text, as long as its longest cell and at
  // least 1, even with no cells.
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
      // Plain decimal numbers make a REAL column, integers among them;
      // a long integer part keeps its digits as text.
      {"a\n-0\n", "a REAL"},
      {"a\n1.5\n2\n-0.25e-3\n", "a REAL"},
      {"a\n1E+21\n", "a REAL"},
      {"a\n12345678901234567890.5\n", "a VARCHAR(22)"},
      {"a\n.5\n", "a VARCHAR(2)"},
      {"a\n5.\n", "a VARCHAR(2)"},
      {"a\n1e999\n", "a VARCHAR(5)"},
      {"a\n1.5\nx\n", "a VARCHAR(3)"},
      // NULL (an empty unquoted field) plays no part in the type.
      {"a\n1\n\n-5\n", "a INTEGER"},
      {"a\n\n1.5\n", "a REAL"},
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
    // Has to be an ASSERT: the lines after it dereference the optional.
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
  // The byte-order mark is not part of the first name, the CR not part of the last field, and the
  // quoted blank stays a cell of one blank.
  EXPECT_EQ(tuplesOf(*relation),
            (std::vector<std::vector<std::string>>{{"Joe", "4", "New York"}, {"Rex", "-11", " "}}));
}

TEST(CsvImportTest, TheImportedRelationEntersTheCatalog) {
  std::string error;
  std::optional<Relation> relation = import("name,years\nJoe,4\nRex,11\n", error);
  ASSERT_TRUE(relation) << error;
  Database database;
  ASSERT_TRUE(database.addRelation(*relation).succeeded);
  // The inferred types come back as a statement that names no key.
  EXPECT_EQ(database.schema("t"), "CREATE TABLE t ( name VARCHAR(3) , years INTEGER ) ;");
  // The key is all attributes: the same tuple again is refused, another not.
  EXPECT_FALSE(database.execute("INSERT INTO t VALUES FROM ( Joe , 4 ) ;").succeeded);
  // Differs from the stored tuple ( Joe , 4 ) in one attribute only, which is enough for a new
  // key.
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
      {"\n\r\n\n", "no header line"},
      {"a,b\n1,2\n3\n", "line 3: 1 field where the header has 2"},
      {"a,b\n1,2,3\n", "line 2: 3 fields where the header has 2"},
      // Only the empty lines at the end are skipped.
      {"a,b\n1,2\n\n3,4\n\n", "line 3: 1 field where the header has 2"},
      {"a,b\n1,\"two\nlines\"\n", "line 2: a cell holds a line break"},
      {"a,b\n1,2\nx,\"cr\r\"\n", "line 3: a cell holds a line break"},
      {std::string("a\nn\0l\n", 6), "line 2: a cell holds a NUL byte"},
      {"\"a\nb\",c\n", "line 1: a cell holds a line break"},
      {"a\n1\n\"2\n\n\n", "line 3: unclosed quote"},
  };
  for (const auto& c : cases) {
    std::string error;
    // No relation is returned at all, even where the records before the bad one were good.
    EXPECT_FALSE(import(c.text, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(CsvImportTest, MakesTheHeaderNamesValidAndSaysWhatItRenamed) {
  // Names are cut to 64 characters. The first column loses its x and takes the name that the
  // second one has, so the second needs a suffix; 62 characters and "_2" make 64 again.
  const std::string longest(64, 'n');
  // One literal below is split after \xBF because the letter a that follows would be read as a
  // further digit of the escape.
  const struct {
    std::string header;
    // A run of characters a name may not hold becomes one underscore: "a - b" gives a_b, and the
    // two bytes of é with the blank after them give one as well. A leading digit gets an
    // underscore in front, and SELECT one behind, though lower-case select is left alone. The
    // empty name becomes "_", so the blank one, which would too, ends as "__2". In a,a,a_2,a the
    // second column skips a_2, which the third already has, and takes a_3.
    std::vector<std::string> names;
    // Only renamed columns are mentioned, counted from 1 and with the name as it stood in the
    // file.
    std::vector<std::string> notices;
  } cases[] = {
      {"id,_x,Name2,select", {"id", "_x", "Name2", "select"}, {}},
      {"Airport Name,a - b,caf\xC3\xA9 au lait",
       {"Airport_Name", "a_b", "caf_au_lait"},
       {"column 1 \"Airport Name\" renamed Airport_Name", "column 2 \"a - b\" renamed a_b",
        "column 3 \"caf\xC3\xA9 au lait\" renamed caf_au_lait"}},
      {"2020,SELECT,,\" \"",
       {"_2020", "SELECT_", "_", "__2"},
       {"column 1 \"2020\" renamed _2020", "column 2 \"SELECT\" renamed SELECT_",
        "column 3 \"\" renamed _", "column 4 \" \" renamed __2"}},
      // A suffix takes no name another column has.
      {"a,a,a_2,a",
       {"a", "a_3", "a_2", "a_4"},
       {"column 2 \"a\" renamed a_3", "column 4 \"a\" renamed a_4"}},
      {longest + "x," + longest,
       {longest, longest.substr(0, 62) + "_2"},
       {"column 1 \"" + longest + "x\" renamed " + longest,
        "column 2 \"" + longest + "\" renamed " + longest.substr(0, 62) + "_2"}},
      // A second byte-order mark is no longer one.
      {"\xEF\xBB\xBF"
       "a",
       {"_a"},
       {"column 1 \"\xEF\xBB\xBF"
        "a\" renamed _a"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> notices;
    std::string error;
    // Every header gets a byte-order mark in front, which is dropped once. The header that brings
    // its own keeps that one as data, and it turns into an underscore. No rows follow, as only the
    // names matter.
    std::optional<Relation> relation =
        relationFromText("\xEF\xBB\xBF" + c.header + "\n", TextFormat::kCsv, "t", notices, error);
    ASSERT_TRUE(relation) << c.header << error;
    EXPECT_EQ(relation->getAttributeNames(), c.names) << c.header;
    EXPECT_EQ(notices, c.notices) << c.header;
  }
}

TEST(CsvImportTest, LeavesOutRepeatedTuplesAndEmptyLinesAtTheEnd) {
  // The first of several equal tuples stays in its place. Quotes do not count: in the first case
  // both the third row and the quoted fourth equal 1,x, so two rows are left out. A quoted empty
  // field is a tuple holding the empty text, so it is kept where empty lines at the end are
  // skipped.
  const struct {
    std::string text;
    Tuples tuples;
    // Repeats are summed up in one notice, with "row" or "rows" to suit the number.
    std::vector<std::string> notices;
  } cases[] = {
      {"a,b\n1,x\n2,y\n1,x\n\"1\",\"x\"\n2,z\n\r\n\n",
       {{"1", "x"}, {"2", "y"}, {"2", "z"}},
       {"2 repeated rows left out"}},
      {"a\n\"\"\n\n\n", {{""}}, {}},
      // Inside a one-column file an empty line is an empty field.
      // An empty line is a record of one empty unquoted field: NULL.
      {"a\n1\n\n2\n\n", {{"1"}, {testing::kNullCell}, {"2"}}, {}},
      {"a\n1\n\n1\n\n", {{"1"}, {testing::kNullCell}}, {"1 repeated row left out"}},
      {"a\n1\r\n\r\n\r\n", {{"1"}}, {}},
      // Blanks make a line that is not empty.
      {"a\n1\n \n", {{"1"}, {" "}}, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> notices;
    std::string error;
    std::optional<Relation> relation =
        relationFromText(c.text, TextFormat::kCsv, "t", notices, error);
    ASSERT_TRUE(relation) << c.text << error;
    EXPECT_EQ(tuplesOf(*relation), c.tuples) << c.text;
    EXPECT_EQ(notices, c.notices) << c.text;
  }
}

TEST(CsvImportTest, ReadsTsvAndTellsTheFormatByTheFilesName) {
  std::string error;
  std::optional<Relation> relation =
      import("id\tAirport Name\n1\tx\\ty\n-2\t\\N\r\n3\ta,\"b\"\\q\n\n", error, TextFormat::kTsv);
  ASSERT_TRUE(relation) << error;
  EXPECT_EQ(schemaOf(*relation),
            (std::vector<std::string>{"id INTEGER", "Airport_Name VARCHAR(7)"}));
  // \N is NULL.
  EXPECT_EQ(tuplesOf(*relation),
            (Tuples{{"1", "x\ty"}, {"-2", testing::kNullCell}, {"3", "a,\"b\"\\q"}}));
  // \n decodes to a line break, which a cell may not hold, so it is refused just like a quoted one
  // in CSV.
  EXPECT_FALSE(import("a\n1\\n2\n", error, TextFormat::kTsv));
  EXPECT_EQ(error, "line 2: a cell holds a line break");

  // Only the ending of the file name counts, in either case; the .csv in the directory's name does
  // not.
  for (const char* name : {"x.tsv", "x.tab", "dir.csv/X.TSV", "x.Tab"}) {
    EXPECT_EQ(formatForFileName(name), TextFormat::kTsv) << name;
  }
  // Everything else is taken as CSV: x.tsv.gz ends in .gz, and "tsv" has no dot and so no ending.
  for (const char* name : {"x.csv", "x.txt", "tsv", "x.tsv.gz", "x.tabs"}) {
    EXPECT_EQ(formatForFileName(name), TextFormat::kCsv) << name;
  }
}

TEST(CsvExportTest, WritesTheHeaderAndTuplesWithCrlfAndQuotesWhereNeeded) {
  Relation relation =
      relationOf("r", {Attribute("name", "VARCHAR(9)", true), Attribute("n", "INTEGER", false)},
                 {{"Joe", "4"}, {"a,b", "-1"}, {"say \"x\"", "0"}, {"", "2"}, {" pad ", "3"}});
  // Only fields with a comma or a quote are quoted here, with the inner quotes doubled; the blanks
  // around pad need none.
  EXPECT_EQ(relationAsCsv(relation),
            "name,n\r\nJoe,4\r\n\"a,b\",-1\r\n\"say \"\"x\"\"\",0\r\n,2\r\n pad ,3\r\n");
  // A lone empty field is quoted, so that its record is no blank line.
  EXPECT_EQ(relationAsCsv(relationOf("r", {Attribute("a", "VARCHAR(1)", false)}, {{"x"}, {""}})),
            "a\r\nx\r\n\"\"\r\n");
  // With no tuples the header line still stands, so the names are not lost.
  EXPECT_EQ(relationAsCsv(Relation("r", {Attribute("a", "INTEGER", false)})), "a\r\n");
}

TEST(CsvExportTest, ImportOfAnExportGivesBackTheNamesAndTuples) {
  Relation original = testing::awkwardValues();
  testing::TemporaryDirectory directory;
  const std::string path = (directory / "people.csv").string();
  std::string error;
  ASSERT_TRUE(exportCsvFile(original, path, error)) << error;
  // The empty text is written as "", wherever it stands.
  EXPECT_NE(testing::readFile(path).find("\r\n15,\"\", \r\n"), std::string::npos);
  std::vector<std::string> notices;
  // Read back under another name, which shows that the table name comes from the caller and not
  // from the file.
  std::optional<Relation> imported = importTextFile(path, TextFormat::kCsv, "back", notices, error);
  ASSERT_TRUE(imported) << error;
  EXPECT_EQ(imported->getAttributeNames(), original.getAttributeNames());
  EXPECT_EQ(tuplesOf(*imported), tuplesOf(original));
  // No notices means that no name had to be changed and no tuple was taken for a repeat of
  // another.
  EXPECT_EQ(notices, std::vector<std::string>());
  // Types are inferred afresh: the key flag does not travel.
  EXPECT_EQ(schemaOf(*imported),
            (std::vector<std::string>{"id INTEGER", "name VARCHAR(13)", "note VARCHAR(15)"}));
}

TEST(TsvTest, ImportOfTsvGivesBackTheNamesAndTuples) {
  Relation original = testing::awkwardValues();
  std::string error;
  // The round trip stays in memory: the text from relationAsTsv goes straight into the importer.
  std::optional<Relation> imported = import(relationAsTsv(original), error, TextFormat::kTsv);
  ASSERT_TRUE(imported) << error;
  EXPECT_EQ(imported->getAttributeNames(), original.getAttributeNames());
  EXPECT_EQ(tuplesOf(*imported), tuplesOf(original));
}

TEST(CsvExportTest, FileErrorsAndNoticesNameTheFile) {
  testing::TemporaryDirectory directory;
  std::vector<std::string> notices;
  std::string error;
  const std::string missing = (directory / "missing.csv").string();
  EXPECT_FALSE(importTextFile(missing, TextFormat::kCsv, "t", notices, error));
  // The reason at the end is the system's own text for the error.
  EXPECT_EQ(error, "cannot open " + missing + ": No such file or directory");
  // A directory exists and so is not "missing"; it gets a message of its own.
  EXPECT_FALSE(importTextFile(directory.path().string(), TextFormat::kCsv, "t", notices, error));
  EXPECT_EQ(error, directory.path().string() + " is a directory");
  const std::string bad = (directory / "bad.csv").string();
  testing::writeFile(bad, "a b\n\"x\n");
  EXPECT_FALSE(importTextFile(bad, TextFormat::kCsv, "t", notices, error));
  EXPECT_EQ(error, bad + ": line 2: unclosed quote");
  // A refused file says nothing else.
  EXPECT_EQ(notices, std::vector<std::string>());
  // The same header with good rows now does give the notice about the name, followed by the one
  // about the repeated 1, each with the path in front.
  testing::writeFile(bad, "a b\n1\n1\n");
  EXPECT_TRUE(importTextFile(bad, TextFormat::kCsv, "t", notices, error));
  EXPECT_EQ(notices, (std::vector<std::string>{bad + ": column 1 \"a b\" renamed a_b",
                                               bad + ": 1 repeated row left out"}));
  // The folder "no" does not exist, and the export fails instead of creating it.
  EXPECT_FALSE(
      exportCsvFile(testing::awkwardValues(), (directory / "no/such.csv").string(), error));
  EXPECT_EQ(error,
            "cannot write " + (directory / "no/such.csv").string() + ": No such file or directory");
}

TEST(TsvTest, SeparatesByTabsAndEscapesTabsLineBreaksAndBackslashes) {
  Relation relation = relationOf(
      "r", {Attribute("a", "VARCHAR(9)", false), Attribute("b", "INTEGER", false)},
      {{"x\ty", "1"}, {"two\nlines", "-2"}, {"back\\slash", "3"}, {"", "4"}, {"a,\"q\"", "5"}});
  // Lines end in a bare LF, not the CRLF of the CSV export, and commas and quotes are left as they
  // are. Backslashes are doubled so that a cell holding a backslash and a t is not read back as a
  // tab.
  EXPECT_EQ(relationAsTsv(relation),
            "a\tb\nx\\ty\t1\ntwo\\nlines\t-2\nback\\\\slash\t3\n\t4\na,\"q\"\t5\n");
}

}  // namespace
}  // namespace minidb
