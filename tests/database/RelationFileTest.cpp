// Relation files: what the writer writes, what the reader takes back, and
// what it refuses.
#include "formats/RelationFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "database/Database.h"
#include "database/FileStatements.h"
#include "support/Relations.h"
#include "support/TemporaryDirectory.h"

namespace minidb {
namespace {

using testing::relationOf;
using testing::schemaOf;
using testing::tuplesOf;

// A file body closed by the checksum line it should have, to write files
// whose damage lies in their statements rather than in their checksum.
std::string withChecksum(const std::string& body, int tuples) {
  // This is 64-bit FNV-1a: a byte is XORed in before the multiplication, and unsigned overflow
  // wraps modulo 2^64, as the hash needs. The loop reads unsigned char, because a signed char of
  // 0x80 or more would be sign-extended and change the upper bits.
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : body) hash = (hash ^ c) * 1099511628211ull;
  // Sixteen hex digits and the terminating null. The zero padding in the format keeps the width at
  // 16 even for a small hash, which the length check on the last line relies on.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  // The hash covers the body alone, so the closing line can carry a wrong count under a right
  // checksum. A count of 1 gives "1 tuple"; 0 and 2 give "tuples".
  return body + "-- " + std::to_string(tuples) + (tuples == 1 ? " tuple" : " tuples") +
         ", checksum " + hex + "\n";
}

std::optional<Relation> read(const std::string& text, std::string& error) {
  return relationFromFileText(text, "people.db", "people", error);
}

TEST(RelationFileTest, CreateTableIsWrittenAsItWouldBeTyped) {
  EXPECT_EQ(createTableText(testing::awkwardValues()),
            "CREATE TABLE people ( id INTEGER , name VARCHAR(24) , note VARCHAR(16) ) "
            "PRIMARY KEY ( id ) ;");
  // The key attributes stand apart, with b between them, so the clause has to be gathered from the
  // flags of the attributes: it lists a and c and leaves b out.
  Relation twoKeys("r", {Attribute("a", "INTEGER", true), Attribute("b", "VARCHAR(3)", false),
                         Attribute("c", "INTEGER", true)});
  EXPECT_EQ(createTableText(twoKeys),
            "CREATE TABLE r ( a INTEGER , b VARCHAR(3) , c INTEGER ) PRIMARY KEY ( a , c ) ;");
  // Without a key attribute the PRIMARY KEY clause is left out, not written with an empty list.
  EXPECT_EQ(createTableText(Relation("r", {Attribute("a", "VARCHAR(1)", false)})),
            "CREATE TABLE r ( a VARCHAR(1) ) ;");
}

TEST(RelationFileTest, QuotesEveryValueThatWouldNotReadBackAsItself) {
  // A value stays bare where it reads back as one token with the same text. Quotes are needed for
  // an empty text, blanks, punctuation, a leading -- that would start a comment, and NULL, which
  // bare means the missing value. A quote inside is doubled, so O"Brien becomes "O""Brien", while
  // a backslash is an ordinary character.
  const struct {
    std::string value;
    std::string written;
  } cases[] = {
      {"plain", "plain"},
      {"-5", "-5"},
      {"--x", "\"--x\""},
      {"back\\slash", "back\\slash"},
      {"", "\"\""},
      {" ", "\" \""},
      {"New York", "\"New York\""},
      {"tab\tin", "\"tab\tin\""},
      {"\"", "\"\"\"\""},
      {"O\"Brien", "\"O\"\"Brien\""},
      {"(", "\"(\""},
      {")", "\")\""},
      {",", "\",\""},
      {";", "\";\""},
      {"f(x)", "\"f(x)\""},
      {"a,b", "\"a,b\""},
      {"NULL", "\"NULL\""},
  };
  for (const auto& c : cases) {
    Relation relation = relationOf("r", {Attribute("v", "VARCHAR(20)", false)}, {{c.value}});
    std::string text = relationFileText(relation);
    std::string expectedStart =
        "-- minidb relation file 2\nCREATE TABLE r ( v VARCHAR(20) ) ;\nINSERT INTO r VALUES FROM "
        "( " +
        c.written + " ) ;\n";
    // Compares the start of the text, up to the end of the INSERT statement; the checksum line
    // behind it differs from value to value and has its own test.
    EXPECT_EQ(text.substr(0, expectedStart.size()), expectedStart) << c.value;
    std::string error;
    // The written form alone does not show that the quoting is right, so the text is also read
    // back and must give the same tuple.
    std::optional<Relation> back = relationFromFileText(text, "r.db", "r", error);
    ASSERT_TRUE(back) << c.value << ": " << error;
    EXPECT_EQ(tuplesOf(*back), tuplesOf(relation)) << c.value;
  }
}

TEST(RelationFileTest, EndsWithTheTupleCountAndAChecksum) {
  std::string text = relationFileText(testing::awkwardValues());
  // The search starts at the last byte but one, to step over the newline that ends the file. It
  // finds the newline before the last line, and adding 1 gives the first byte of that line.
  std::size_t lastLine = text.rfind('\n', text.size() - 2) + 1;
  std::string last = text.substr(lastLine);
  EXPECT_EQ(last.substr(0, 22), "-- 9 tuples, checksum ") << last;
  // 22 characters of prefix, 16 hex digits and the newline make 39.
  EXPECT_EQ(last.size(), 22u + 16u + 1u) << last;
  EXPECT_EQ(text, withChecksum(text.substr(0, lastLine), 9));
  // A relation without tuples still gets its closing line, with "0 tuples" and a checksum over the
  // version line and the CREATE TABLE statement.
  EXPECT_EQ(relationFileText(Relation("r", {Attribute("a", "INTEGER", false)})),
            withChecksum("-- minidb relation file 2\nCREATE TABLE r ( a INTEGER ) ;\n", 0));
}

// tests/fixtures/legacy.db was saved before files had their version line,
// with values that read otherwise since: NULL and --x, which the statements
// of today read as the missing value and a comment. It opens as it was
// written, key order included.
TEST(RelationFileTest, AFileSavedBeforeTheVersionLineOpensByItsOwnRules) {
  std::string error;
  std::optional<Relation> legacy =
      openRelationFile(std::string(MINIDB_FIXTURES_DIR) + "/legacy.db", "legacy", error);
  ASSERT_TRUE(legacy) << error;
  EXPECT_EQ(schemaOf(*legacy), schemaOf(relationOf("legacy",
                                                   {Attribute("name", "VARCHAR(8)", true),
                                                    Attribute("note", "VARCHAR(12)", true),
                                                    Attribute("n", "INTEGER", false)},
                                                   {})));
  EXPECT_EQ(tuplesOf(*legacy), (std::vector<std::vector<std::string>>{{"NULL", "--x", "1"},
                                                                      {"a b", "x,y", "-2"},
                                                                      {"", "say \"hi\"", "3"},
                                                                      {"O\"Brien", "----", "4"}}));
  // Saved again, the file has the version line and reads back the same.
  const std::string text = relationFileText(*legacy);
  ASSERT_TRUE(text.starts_with("-- minidb relation file 2\n"));
  // This time the text is read by the rules of today, so the tuples stay equal only if the writer
  // has quoted values such as NULL and --x.
  std::optional<Relation> again = relationFromFileText(text, "legacy.db", "legacy", error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(tuplesOf(*again), tuplesOf(*legacy));
}

TEST(RelationFileTest, RefusesAFileOfALaterVersion) {
  // The checksum is right for this body, so the refusal can come only from the version line and
  // not from damage.
  const std::string text =
      withChecksum("-- minidb relation file 3\nCREATE TABLE r ( a INTEGER ) ;\n", 0);
  std::string error;
  EXPECT_FALSE(relationFromFileText(text, "r.db", "r", error));
  EXPECT_EQ(error,
            "r.db is a relation file of a later version of minidb (-- minidb relation file 3)");
}

TEST(RelationFileTest, SaveAndOpenGiveBackTheSameRelation) {
  testing::TemporaryDirectory directory;
  // Awkward values under a key, a relation without a key whose columns repeat values, and one with
  // a two-attribute key and no tuples.
  const Relation relations[] = {
      testing::awkwardValues(),
      relationOf("pairs", {Attribute("x", "INTEGER", false), Attribute("y", "VARCHAR(3)", false)},
                 {{"1", "a"}, {"1", "b"}, {"-2", "a"}}),
      Relation("empty", {Attribute("k", "VARCHAR(5)", true), Attribute("n", "INTEGER", true)}),
  };
  for (const Relation& relation : relations) {
    const std::string name = relation.getTableName();
    // The file is named after the relation here, but the name is also passed to openRelationFile,
    // which refuses a file that holds a relation of another name.
    const std::string path = (directory / (name + ".db")).string();
    std::string error;
    ASSERT_TRUE(saveRelationFile(relation, path, error)) << error;
    std::optional<Relation> opened = openRelationFile(path, name, error);
    ASSERT_TRUE(opened) << name << ": " << error;
    EXPECT_EQ(opened->getTableName(), name);
    EXPECT_EQ(schemaOf(*opened), schemaOf(relation)) << name;
    EXPECT_EQ(tuplesOf(*opened), tuplesOf(relation)) << name;
    // A second save replaces the file with the same bytes.
    std::string first = testing::readFile(path);
    // Saves the opened relation, not the original, over the existing file. Equal bytes therefore
    // show that nothing the writer uses was lost on the way through the reader.
    ASSERT_TRUE(saveRelationFile(*opened, path, error)) << error;
    EXPECT_EQ(testing::readFile(path), first) << name;
  }
}

TEST(RelationFileTest, RefusesAFileCutAtAnyByteOrWithAnyByteChanged) {
  const std::string text = relationFileText(testing::awkwardValues());
  std::string error;
  // The untouched text must open first, or the refusals below would prove nothing.
  ASSERT_TRUE(read(text, error)) << error;
  // The lengths run from 0, an empty file, to one byte short of the whole, where just the final
  // newline is missing. That last cut is refused too.
  for (std::size_t length = 0; length < text.size(); ++length) {
    EXPECT_FALSE(read(text.substr(0, length), error)) << "cut at " << length;
    EXPECT_NE(error.find("people.db is not a complete, unchanged save of people: "),
              std::string::npos)
        << "cut at " << length << ": " << error;
  }
  for (std::size_t at = 0; at < text.size(); ++at) {
    std::string changed = text;
    // Flipping the lowest bit changes the byte whatever it was: '8' (0x38) becomes '9' (0x39), and
    // '9' becomes '8'.
    changed[at] = static_cast<char>(changed[at] ^ 0x01);
    // Only the refusal is checked, not its wording, since the changed byte may lie in the version
    // line, a statement or the checksum line.
    EXPECT_FALSE(read(changed, error)) << "byte " << at << " changed";
  }
  // A line added at the end, or one taken out, is a change too.
  EXPECT_FALSE(read(text + "INSERT INTO people VALUES FROM ( 99 , a , b ) ;\n", error));
  std::size_t secondLine = text.find('\n') + 1;
  std::string withoutTuple =
      text.substr(0, secondLine) + text.substr(text.find('\n', secondLine) + 1);
  EXPECT_FALSE(read(withoutTuple, error));
}

TEST(RelationFileTest, RefusesStatementsTheWriterDoesNotWrite) {
  const std::string create = "CREATE TABLE people ( id INTEGER , name VARCHAR(3) ) ;\n";
  const struct {
    std::string body;
    int tuples;
    std::string error;
  } cases[] = {
      {"", 0,
       "people.db is not a complete, unchanged save of people: it holds no CREATE TABLE statement"},
      {create + "INSERT INTO people VALUES FROM ( 1 , a ) ;\n", 2,
       "people.db is not a complete, unchanged save of people: its checksum line counts 2, it "
       "holds 1"},
      {"CREATE TABLE pets ( id INTEGER ) ;\n", 0, "people.db holds the relation pets, not people"},
      {"SHOW people ;\n", 0, "people.db: line 1: expected the CREATE TABLE statement of people"},
      {"CREATE TABLE people ( id INTEGER , id INTEGER ) ;\n", 0,
       "people.db: line 1: people has two attributes named id"},
      {"CREATE TABLE people ( id NUMBER ) ;\n", 0,
       "people.db: line 1: unknown type \"NUMBER\" at token 6: the types are INTEGER, REAL "
       "and VARCHAR(n)"},
      {"CREATE TABLE people ( id VARCHAR(0) ) ;\n", 0,
       "people.db: line 1: \"0\" is not a size at token 6 (VARCHAR(0))"},
      {"CREATE TABLE people ( id INTEGER , n INTEGER ) PRIMARY KEY ( n , n ) ;\n", 0,
       "people.db: line 1: n appears twice in the PRIMARY KEY of people"},
      {"CREATE TABLE people ( id INTEGER ) PRIMARY KEY ( name ) ;\n", 0,
       "people.db: line 1: name in the PRIMARY KEY is not an attribute of people"},
      {"CREATE TABLE people ( id INTEGER ) PRIMARY KEY ( ) ;\n", 0,
       "people.db: line 1: expected a key attribute name at token 11, found \")\""},
      {create + "INSERT INTO people VALUES FROM ( x , a ) ;\n", 1,
       "people.db: line 2: \"x\" is not an INTEGER (attribute id)"},
      {create + "INSERT INTO people VALUES FROM ( 1 , abcd ) ;\n", 1,
       "people.db: line 2: \"abcd\" is longer than 3 bytes (attribute name VARCHAR(3))"},
      {create + "INSERT INTO people VALUES FROM ( 1 ) ;\n", 1,
       "people.db: line 2: 1 value where people has 2 attributes"},
      {create + "INSERT INTO people VALUES FROM ( 1 , a , b ) ;\n", 1,
       "people.db: line 2: 3 values where people has 2 attributes"},
      {create + "SHOW people ;\n", 1,
       "people.db: line 2: expected an INSERT INTO people VALUES FROM ( ... ) statement"},
      {create + "INSERT INTO pets VALUES FROM ( 1 , a ) ;\n", 1,
       "people.db: line 2: expected an INSERT INTO people VALUES FROM ( ... ) statement"},
      {create + "INSERT INTO people VALUES FROM ( 1 , \"a ) ;\n", 1,
       "people.db: line 2: unclosed quote at token 9"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(read(withChecksum(c.body, c.tuples), error)) << c.body;
    EXPECT_EQ(error, c.error) << c.body;
  }
  // What the writer does not write but the language reads as the same
  // values is taken as the language takes it.
  std::string error;
  // The sign, the leading zeros and the missing comma are all accepted, and the INTEGER is kept in
  // its plain form: +007 is stored as 7.
  std::optional<Relation> relation =
      read(withChecksum(create + "INSERT INTO people VALUES FROM ( +007 \"a\" ) ;\n", 1), error);
  ASSERT_TRUE(relation) << error;
  EXPECT_EQ(tuplesOf(*relation), (std::vector<std::vector<std::string>>{{"7", "a"}}));
}

TEST(RelationFileTest, AnOpenedRelationEntersTheCatalogWhereItsKeyHolds) {
  const std::string create =
      "CREATE TABLE people ( id INTEGER , name VARCHAR(3) ) PRIMARY KEY ( id ) ;\n";
  std::string error;
  // The two tuples share the name a but differ in id, so the key on id holds.
  std::optional<Relation> opened =
      read(withChecksum(create + "INSERT INTO people VALUES FROM ( 1 , a ) ;\n"
                                 "INSERT INTO people VALUES FROM ( 2 , a ) ;\n",
                        2),
           error);
  ASSERT_TRUE(opened) << error;
  Database database;
  EXPECT_TRUE(database.addRelation(*opened).succeeded);
  EXPECT_EQ(database.schema("people"), createTableText(*opened));
  // The key 2 came in with the opened file, not through an INSERT to this database, so the refusal
  // shows that addRelation makes the loaded tuples count for later key checks.
  ExecuteResult inserted = database.execute("INSERT INTO people VALUES FROM ( 2 , b ) ;");
  EXPECT_EQ(inserted.error, "people already holds the key id = 2");

  // The reader leaves the key to the catalog, which refuses the relation whole.
  std::optional<Relation> repeated =
      read(withChecksum(create + "INSERT INTO people VALUES FROM ( 1 , a ) ;\n"
                                 "INSERT INTO people VALUES FROM ( 1 , b ) ;\n",
                        2),
           error);
  ASSERT_TRUE(repeated) << error;
  // A fresh database, so that the refusal is due to the repeated key 1 and not to the people
  // already held by the first one.
  Database other;
  EXPECT_FALSE(other.addRelation(*repeated).succeeded);
  EXPECT_EQ(other.findRelation("people"), nullptr);
}

TEST(RelationFileTest, RefusesWhatIsNoRelationFile) {
  testing::TemporaryDirectory directory;
  std::string error;
  const std::string missing = (directory / "people.db").string();
  EXPECT_FALSE(openRelationFile(missing, "people", error));
  EXPECT_EQ(error, "cannot open " + missing + ": No such file or directory");

  std::filesystem::create_directory(directory / "dir.db");
  EXPECT_FALSE(openRelationFile((directory / "dir.db").string(), "dir", error));
  EXPECT_EQ(error, (directory / "dir.db").string() + " is a directory");

  // A script typed by hand has no checksum line: .read runs it, OPEN does not.
  const std::string script = (directory / "typed.db").string();
  // The last line starts with -- like a checksum line but is an ordinary comment, so the file is
  // refused although its statement is valid.
  testing::writeFile(script, "CREATE TABLE typed ( a INTEGER ) ;\n-- a comment\n");
  EXPECT_FALSE(openRelationFile(script, "typed", error));
  EXPECT_EQ(error, script +
                       " is not a complete, unchanged save of typed: its last line is not its "
                       "checksum line");

  // The file name agrees with the name asked for, but the CREATE TABLE statement inside says
  // people. The statement decides, and the relation is not renamed to fit.
  const std::string other = (directory / "people2.db").string();
  ASSERT_TRUE(saveRelationFile(testing::awkwardValues(), other, error)) << error;
  EXPECT_FALSE(openRelationFile(other, "people2", error));
  EXPECT_EQ(error, other + " holds the relation people, not people2");

  // The directory "no" does not exist. Saving does not create it but fails, and the message names
  // the path the caller gave.
  EXPECT_FALSE(
      saveRelationFile(testing::awkwardValues(), (directory / "no/people.db").string(), error));
  EXPECT_EQ(error, "cannot save people to " + (directory / "no/people.db").string() +
                       ": No such file or directory");
}

}  // namespace
}  // namespace minidb
