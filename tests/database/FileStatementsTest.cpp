// SAVE, OPEN and CLOSE through Database::execute, in a working directory of
// the test's own: what they write and read back, what they refuse, and that a
// refusal changes neither the catalog nor the files.
#include "database/FileStatements.h"

#include <sys/resource.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "database/Database.h"
#include "formats/RelationFile.h"
#include "support/Relations.h"
#include "support/TemporaryDirectory.h"

namespace minidb {
namespace {

using testing::relationOf;
using testing::schemaOf;
using testing::tuplesOf;

class FileStatementsTest : public ::testing::Test {
 protected:
  // The error of `line`, logged as the shell logs it, or "" when it
  // succeeded.
  std::string run(const std::string& line) {
    handed += line + "\n";
    database.log(line);
    ExecuteResult result = database.execute(line);
    return result.succeeded ? "" : result.error;
  }

  // The names in the working directory, sorted.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(work)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string fileText(const std::string& name) const { return testing::readFile(work / name); }

  testing::TemporaryDirectory root;
  // A directory inside root, so that a path that climbs out of it would
  // still land where the test looks.
  std::filesystem::path work = root / "work";
  bool made = std::filesystem::create_directory(work);
  testing::WorkingDirectory inWork{work};
  Database database{CommandLogging::kKept};
  // The lines run has logged.
  std::string handed;
};

TEST_F(FileStatementsTest, SaveAndOpenGiveBackTheSameRelation) {
  ASSERT_TRUE(database.addRelation(testing::awkwardValues()).succeeded);
  ASSERT_EQ(run("CREATE TABLE pairs ( x INTEGER , y VARCHAR(3) ) ;"), "");
  for (const char* line : {"INSERT INTO pairs VALUES FROM ( -7 , \"a b\" ) ;",
                           "INSERT INTO pairs VALUES FROM ( 007 , \"\" ) ;",
                           "INSERT INTO pairs VALUES FROM ( -7 , \",\" ) ;"}) {
    ASSERT_EQ(run(line), "") << line;
  }
  ASSERT_EQ(run("CREATE TABLE empty ( k VARCHAR(5) , n INTEGER ) PRIMARY KEY ( n ) ;"), "");
  ASSERT_EQ(run("CREATE TABLE measures ( x REAL , n INTEGER ) ;"), "");
  for (const char* line : {"INSERT INTO measures VALUES FROM ( 1.50 , 1 ) ;",
                           "INSERT INTO measures VALUES FROM ( -1e21 , 2 ) ;",
                           "INSERT INTO measures VALUES FROM ( 0.0000001 , 3 ) ;",
                           "INSERT INTO measures VALUES FROM ( 0.1 , 4 ) ;",
                           "INSERT INTO measures VALUES FROM ( NULL , 5 ) ;"}) {
    ASSERT_EQ(run(line), "") << line;
  }

  for (const std::string name : {"people", "pairs", "empty", "measures"}) {
    const Relation before = *database.findRelation(name);
    const std::string schema = database.schema(name);
    EXPECT_EQ(run("SAVE " + name + " ;"), "") << name;
    EXPECT_EQ(fileText(name + ".db"), relationFileText(before)) << name;
    EXPECT_EQ(run("DROP TABLE " + name + " ;"), "") << name;
    EXPECT_EQ(run("OPEN " + name + " ;"), "") << name;
    const Relation* after = database.findRelation(name);
    ASSERT_NE(after, nullptr) << name;
    EXPECT_EQ(database.schema(name), schema);
    EXPECT_EQ(schemaOf(*after), schemaOf(before)) << name;
    EXPECT_EQ(tuplesOf(*after), tuplesOf(before)) << name;
  }
  EXPECT_EQ(database.relationNames(),
            (std::vector<std::string>{"people", "pairs", "empty", "measures"}));
  EXPECT_EQ(
      tuplesOf(*database.findRelation("measures")),
      (testing::Tuples{
          {"1.5", "1"}, {"-1e+21", "2"}, {"1e-7", "3"}, {"0.1", "4"}, {testing::kNullCell, "5"}}));

  // The opened relations keep their keys and their types.
  EXPECT_EQ(run("INSERT INTO people VALUES FROM ( -5 , x , y ) ;"),
            "people already holds the key id = -5");
  EXPECT_EQ(run("INSERT INTO pairs VALUES FROM ( 7 , \"\" ) ;"),
            "pairs already holds the key x = 7, y = \"\"");
  EXPECT_EQ(run("INSERT INTO pairs VALUES FROM ( 8 , abcd ) ;"),
            "\"abcd\" is longer than 3 bytes (attribute y VARCHAR(3))");
  EXPECT_EQ(run("INSERT INTO empty VALUES FROM ( a , 1 ) ;"), "");
  EXPECT_EQ(run("INSERT INTO empty VALUES FROM ( b , 1 ) ;"), "empty already holds the key n = 1");

  // The log holds the lines handed over, OPEN lines among them, and none of
  // the statements read from the files.
  std::string reason;
  ASSERT_TRUE(database.saveLog("log.txt", reason)) << reason;
  EXPECT_EQ(fileText("log.txt"), handed);
}

// The key is given in an order of its own, which the file keeps, so that
// the relation opened reads and refuses as the one saved.
TEST_F(FileStatementsTest, SaveAndOpenKeepTheKeyInTheOrderItWasGiven) {
  const std::string create =
      "CREATE TABLE trips ( day INTEGER , origin VARCHAR(3) , seats INTEGER ) "
      "PRIMARY KEY ( origin , day ) ;";
  ASSERT_EQ(run(create), "");
  ASSERT_EQ(run("INSERT INTO trips VALUES FROM ( 1 , OSL , 9 ) ;"), "");
  EXPECT_EQ(database.schema("trips"), create);
  ASSERT_EQ(run("CLOSE trips ;"), "");
  const std::string version = "-- minidb relation file 2\n";
  EXPECT_EQ(fileText("trips.db").substr(0, version.size() + create.size() + 1),
            version + create + "\n");
  ASSERT_EQ(run("OPEN trips ;"), "");
  EXPECT_EQ(database.schema("trips"), create);
  EXPECT_EQ(run("INSERT INTO trips VALUES FROM ( 1 , OSL , 4 ) ;"),
            "trips already holds the key origin = OSL, day = 1");
}

TEST_F(FileStatementsTest, OpenRefusesWhatIsNoCompleteUnchangedSaveAndChangesNothing) {
  const Relation people = testing::awkwardValues();
  const std::string text = relationFileText(people);
  const std::string damaged = "people.db is not a complete, unchanged save of people: ";
  for (std::size_t length = 0; length < text.size(); ++length) {
    testing::writeFile(work / "people.db", text.substr(0, length));
    const std::string error = run("OPEN people ;");
    EXPECT_EQ(error.substr(0, damaged.size()), damaged) << "cut at " << length << ": " << error;
    ASSERT_TRUE(database.relationNames().empty()) << "cut at " << length;
  }

  // A value changed by hand, in a line that still reads.
  std::string edited = text;
  edited.replace(edited.find("Joe"), 3, "Jim");
  testing::writeFile(work / "people.db", edited);
  EXPECT_EQ(run("OPEN people ;"), damaged + "its checksum does not match its contents");

  // A complete save whose tuples break the key the file declares.
  testing::writeFile(
      work / "people.db",
      relationFileText(relationOf(
          "people", {Attribute("id", "INTEGER", true), Attribute("name", "VARCHAR(3)", false)},
          {{"1", "a"}, {"2", "b"}, {"1", "c"}})));
  EXPECT_EQ(run("OPEN people ;"), "people.db: two tuples of people have the key id = 1");

  // The save of another relation under this name.
  testing::writeFile(work / "people.db",
                     relationFileText(relationOf("pets", {Attribute("a", "INTEGER", false)}, {})));
  EXPECT_EQ(run("OPEN people ;"), "people.db holds the relation pets, not people");

  std::filesystem::remove(work / "people.db");
  EXPECT_EQ(run("OPEN people ;"), "cannot open people.db: No such file or directory");
  std::filesystem::create_directory(work / "people.db");
  EXPECT_EQ(run("OPEN people ;"), "people.db is a directory");
  EXPECT_TRUE(database.relationNames().empty());

  // A relation of the name already in the catalog stays as it is.
  std::filesystem::remove(work / "people.db");
  testing::writeFile(work / "people.db", text);
  ASSERT_EQ(run("CREATE TABLE people ( a INTEGER ) ;"), "");
  EXPECT_EQ(run("OPEN people ;"), "a relation named people already exists");
  EXPECT_EQ(database.schema("people"), "CREATE TABLE people ( a INTEGER ) ;");
}

TEST_F(FileStatementsTest, NamesThatAreNoValidNamesNeverReachTheFileSystem) {
  // A file each of these would reach if the name were taken as a path.
  testing::writeFile(root / "x.db",
                     relationFileText(relationOf("x", {Attribute("a", "INTEGER", false)}, {})));
  const struct {
    std::string line;
    std::string error;
  } cases[] = {
      {"SAVE ../x ;", "\"../x\" is not a valid name at token 2"},
      {"OPEN ../x ;", "\"../x\" is not a valid name at token 2"},
      {"CLOSE ../x ;", "\"../x\" is not a valid name at token 2"},
      {"SAVE x/y ;", "\"x/y\" is not a valid name at token 2"},
      {"OPEN /tmp/x ;", "\"/tmp/x\" is not a valid name at token 2"},
      {"SAVE . ;", "\".\" is not a valid name at token 2"},
      {"OPEN .. ;", "\"..\" is not a valid name at token 2"},
      {"SAVE \"x\" ;", "expected a relation name at token 2, found the quoted value \"x\""},
      {"OPEN TABLE ;", "\"TABLE\" is not a valid name at token 2"},
      {"OPEN " + std::string(65, 'a') + " ;",
       "\"" + std::string(40, 'a') + "...\" is not a valid name at token 2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.line), c.error) << c.line;
  }
  EXPECT_TRUE(files().empty());
  EXPECT_TRUE(database.relationNames().empty());

  // Whatever holds a name that is not valid, SAVE does not take it as a path.
  Catalog catalog;
  Relation climbing = relationOf("../x", {Attribute("a", "INTEGER", false)}, {{"1"}});
  KeyIndex key(keyColumnsOf(climbing));
  catalog.add(std::move(climbing), std::move(key), {ValueType{ColumnType::kInteger, 0}});
  FileStatement save;
  save.relation.text = "../x";
  std::string error;
  EXPECT_FALSE(carryOutFileStatement(catalog, save, error));
  EXPECT_EQ(error, "\"../x\" is not a valid relation name");
  EXPECT_EQ(testing::readFile(root / "x.db"),
            relationFileText(relationOf("x", {Attribute("a", "INTEGER", false)}, {})));
  EXPECT_TRUE(files().empty());
}

// Lowers the largest file this process may write while it lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &previous);
    rlimit lowered = previous;
    lowered.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &previous); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit previous{};
};

TEST_F(FileStatementsTest, AFailedSaveKeepsTheOldFileWhole) {
  ASSERT_TRUE(database.addRelation(testing::awkwardValues()).succeeded);
  EXPECT_EQ(run("SAVE nobody ;"), "no relation named nobody");
  EXPECT_EQ(run("CLOSE nobody ;"), "no relation named nobody");
  EXPECT_TRUE(files().empty());

  ASSERT_EQ(run("SAVE people ;"), "");
  const std::string old = fileText("people.db");
  ASSERT_EQ(run("INSERT INTO people VALUES FROM ( 99 , \"a longer name\" , x ) ;"), "");
  {
    FileSizeLimit limit(old.size());
    EXPECT_EQ(run("SAVE people ;"),
              "cannot save people to people.db: File too large; the old people.db stays as it was");
    EXPECT_EQ(run("CLOSE people ;"),
              "cannot save people to people.db: File too large; the old people.db stays as it was");
  }
  EXPECT_EQ(fileText("people.db"), old);
  EXPECT_EQ(files(), std::vector<std::string>{"people.db"});
  ASSERT_NE(database.findRelation("people"), nullptr);
  EXPECT_EQ(database.findRelation("people")->getTupleCount(), 10);

  // Nothing but a file may be replaced.
  ASSERT_EQ(run("CREATE TABLE dir ( a INTEGER ) ;"), "");
  std::filesystem::create_directory(work / "dir.db");
  EXPECT_EQ(run("CLOSE dir ;"),
            "cannot save dir to dir.db: Is a directory; the old dir.db stays as it was");
  EXPECT_NE(database.findRelation("dir"), nullptr);
  EXPECT_TRUE(std::filesystem::is_directory(work / "dir.db"));
  EXPECT_EQ(files(), (std::vector<std::string>{"dir.db", "people.db"}));
}

TEST_F(FileStatementsTest, CloseSavesThenRemovesOnlyThatRelation) {
  ASSERT_TRUE(database.addRelation(testing::awkwardValues()).succeeded);
  ASSERT_EQ(run("CREATE TABLE other ( a INTEGER ) ;"), "");
  const Relation before = *database.findRelation("people");
  ASSERT_EQ(run("CLOSE people ;"), "");
  EXPECT_EQ(database.relationNames(), std::vector<std::string>{"other"});
  EXPECT_EQ(fileText("people.db"), relationFileText(before));
  EXPECT_EQ(run("SHOW people ;"), "no relation named people");
  ASSERT_EQ(run("OPEN people ;"), "");
  EXPECT_EQ(tuplesOf(*database.findRelation("people")), tuplesOf(before));
  // DROP leaves the file where it is.
  ASSERT_EQ(run("DROP TABLE people ;"), "");
  EXPECT_EQ(files(), std::vector<std::string>{"people.db"});
}

}  // namespace
}  // namespace minidb
