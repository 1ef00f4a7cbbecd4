// The shell's "." commands, run through minidb-shell: what each prints or
// refuses, .read and its nesting, CSV in and out, and .dump into SQLite.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shell/ShellFixture.h"

namespace minidb::testing {
namespace {

// Two relations, one with a key and one without, and values that need care
// in every format: blanks, a quote, a comma, empty text, a negative integer.
const std::vector<std::string> kCatalog = {
    "CREATE TABLE animals ( name VARCHAR(20) , kind VARCHAR(8) , years INTEGER ) "
    "PRIMARY KEY ( name ) ;",
    "INSERT INTO animals VALUES FROM ( Joe , cat , 4 ) ;",
    "INSERT INTO animals VALUES FROM ( \"Mr Bo, Jr\" , \"\" , -3 ) ;",
    "CREATE TABLE owners ( owner VARCHAR(9) , pet VARCHAR(20) ) ;",
    "INSERT INTO owners VALUES FROM ( O\"Neil , Joe ) ;",
};

TEST_F(ShellTest, EachCommandPrintsOrRefusesAsItShould) {
  struct Case {
    std::vector<std::string> lines;
    std::string output;
    std::string errors;
  };
  const Case cases[] = {
      {{".tables"}, "animals\nowners\n", ""},
      {{".schema owners"}, "CREATE TABLE owners ( owner VARCHAR(9) , pet VARCHAR(20) ) ;\n", ""},
      {{".schema"},
       kCatalog[0] + "\nCREATE TABLE owners ( owner VARCHAR(9) , pet VARCHAR(20) ) ;\n",
       ""},
      {{".mode csv", "SHOW animals ;"},
       "name,kind,years\r\nJoe,cat,4\r\n\"Mr Bo, Jr\",,-3\r\n",
       ""},
      {{".mode tsv", "SHOW owners ;"}, "owner\tpet\nO\"Neil\tJoe\n", ""},
      {{".mode csv", ".mode table", "SHOW owners ;"},
       " owner  | pet\n--------+-----\n O\"Neil | Joe\n(1 row)\n",
       ""},
      {{".schema dogs"}, "", "-:6: Error: no relation named dogs\n"},
      {{".mode html"}, "", "-:6: Error: unknown mode \"html\" (table, csv or tsv)\n"},
      {{".tables animals"}, "", "-:6: Error: usage: .tables\n"},
      {{".mode"}, "", "-:6: Error: usage: .mode table|csv|tsv\n"},
      {{".import animals.csv"}, "", "-:6: Error: usage: .import FILE r\n"},
      {{".export animals"}, "", "-:6: Error: usage: .export r FILE\n"},
      {{".read"}, "", "-:6: Error: usage: .read FILE\n"},
      {{".quit"}, "", "-:6: Error: unknown command \".quit\" (.help lists the commands)\n"},
      {{". tables"}, "", "-:6: Error: unknown command \".\" (.help lists the commands)\n"},
      // A blank before the "." makes it a statement.
      {{" .tables"}, "", "-:6: Error: unknown statement \".tables\" at token 1\n"},
      {{".export dogs dogs.csv"}, "", "-:6: Error: no relation named dogs\n"},
      {{".import missing.csv dogs"},
       "",
       "-:6: Error: cannot open missing.csv: No such file or directory\n"},
      {{".import missing.csv owners"}, "", "-:6: Error: a relation named owners already exists\n"},
      {{".read missing.txt"},
       "",
       "-:6: Error: cannot open missing.txt: No such file or directory\n"},
      // Cut at the NUL, the name would be "owners.csv".
      {{std::string(".export owners owners.csv\0.txt", 30)},
       "",
       "-:6: Error: a command cannot hold a NUL byte\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = kCatalog;
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    removeSaveFile();
    ProcessResult shell = run({}, joinLines(lines));
    EXPECT_EQ(shell.standardOutput, c.output) << c.lines.front();
    EXPECT_EQ(shell.standardError, c.errors) << c.lines.front();
    EXPECT_EQ(shell.exitStatus, c.errors.empty() ? 0 : 1) << c.lines.front();
    EXPECT_EQ(saveFile(), joinLines(lines)) << c.lines.front();
  }
  EXPECT_FALSE(std::filesystem::exists(directory / "owners.csv"));
}

TEST_F(ShellTest, HelpListsTheStatementsOperatorsAndCommands) {
  ProcessResult shell = run({}, ".help\n");
  EXPECT_EQ(shell.exitStatus, 0);
  for (const char* word : {"CREATE TABLE", "DROP TABLE", "UPDATE", "DELETE FROM", "SHOW", "SAVE",
                           "OPEN", "CLOSE", "EXIT", "UNION", "JOIN", "SELECT", ".tables", ".schema",
                           ".mode", ".import", ".export", ".dump", ".read"}) {
    EXPECT_NE(shell.standardOutput.find(word), std::string::npos) << word;
  }
}

TEST_F(ShellTest, ReadRunsAFileUnloggedAndItsErrorsNameThatFile) {
  writeScript("inner.txt", {"INSERT INTO a VALUES FROM ( 1 ) ;", "SHOW b ;", "EXIT ;",
                            "INSERT INTO a VALUES FROM ( 2 ) ;"});
  writeScript("outer.txt",
              {"CREATE TABLE a ( n INTEGER ) ;", ".read inner.txt", "SHOW c ;", "SHOW a ;"});
  ProcessResult shell = run({}, ".read outer.txt\nSHOW d ;\n");
  EXPECT_EQ(shell.exitStatus, 1);
  // EXIT ends inner.txt only.
  EXPECT_EQ(shell.standardOutput, " n\n---\n 1\n(1 row)\n");
  EXPECT_EQ(shell.standardError,
            "inner.txt:2: Error: no relation named b\n"
            "outer.txt:3: Error: no relation named c\n"
            "-:2: Error: no relation named d\n");
  EXPECT_EQ(saveFile(), ".read outer.txt\nSHOW d ;\n");
}

TEST_F(ShellTest, BailStopsInsideARead) {
  writeScript("inner.txt", {"SHOW b ;", "CREATE TABLE never ( n INTEGER ) ;"});
  ProcessResult shell = run({"--bail"}, ".read inner.txt\n.tables\n");
  EXPECT_EQ(shell.exitStatus, 1);
  EXPECT_EQ(shell.standardOutput, "");
  EXPECT_EQ(shell.standardError, "inner.txt:1: Error: no relation named b\n");
  EXPECT_EQ(saveFile(), ".read inner.txt\n");
}

TEST_F(ShellTest, ReadGoesSixteenFilesDeepAndNoDeeper) {
  // level1.txt reads level2.txt and so on; each notes its depth first.
  for (int level = 1; level <= 17; ++level) {
    writeScript("level" + std::to_string(level) + ".txt",
                {"INSERT INTO depth VALUES FROM ( " + std::to_string(level) + " ) ;",
                 ".read level" + std::to_string(level + 1) + ".txt"});
  }
  ProcessResult shell =
      run({}, "CREATE TABLE depth ( n INTEGER ) ;\n.read level1.txt\n.mode csv\nSHOW depth ;\n");
  EXPECT_EQ(shell.exitStatus, 1);
  std::string levels = "n\r\n";
  for (int level = 1; level <= 16; ++level) levels += std::to_string(level) + "\r\n";
  EXPECT_EQ(shell.standardOutput, levels);
  EXPECT_EQ(shell.standardError, "level16.txt:2: Error: .read goes at most 16 files deep\n");
}

TEST_F(ShellTest, ExportThenImportGivesBackTheSameNamesAndTuples) {
  std::vector<std::string> lines = kCatalog;
  lines.insert(lines.end(), {".export animals animals.csv", ".import animals.csv copy", ".mode csv",
                             "SHOW animals ;", "SHOW copy ;", ".schema copy"});
  ProcessResult shell = run({}, joinLines(lines));
  EXPECT_EQ(shell.exitStatus, 0) << shell.standardError;
  const std::string table = "name,kind,years\r\nJoe,cat,4\r\n\"Mr Bo, Jr\",,-3\r\n";
  EXPECT_EQ(readFile(directory / "animals.csv"), table);
  // The types inferred afresh, the key all attributes.
  EXPECT_EQ(shell.standardOutput,
            table + table +
                "CREATE TABLE copy ( name VARCHAR(9) , kind VARCHAR(3) , years INTEGER ) ;\n");
}

TEST_F(ShellTest, ImportRefusesMalformedCsvWholeWithTheLineNumber) {
  struct Case {
    std::string csv;
    std::string error;
  };
  const Case cases[] = {
      {"a,b\n1,2\n3\n", "data.csv: line 3: 1 field where the header has 2"},
      {"a,b\n1,2\n1,2\n", "data.csv: line 3: the tuple repeats an earlier one"},
      {"a,b\n\"1,2\n", "data.csv: line 2: unclosed quote"},
      {"a,b c\n1,2\n", "data.csv: line 1: \"b c\" is not a valid attribute name"},
  };
  for (const Case& c : cases) {
    writeFile(directory / "data.csv", c.csv);
    ProcessResult shell = run({}, ".import data.csv data\n.tables\n");
    EXPECT_EQ(shell.exitStatus, 1) << c.csv;
    EXPECT_EQ(shell.standardOutput, "") << c.csv;
    EXPECT_EQ(shell.standardError, "-:1: Error: " + c.error + "\n") << c.csv;
  }
}

TEST_F(ShellTest, DumpLoadsIntoTheSqliteShellAsItIs) {
  std::vector<std::string> lines = kCatalog;
  lines.push_back(".dump");
  ProcessResult dump = run({}, joinLines(lines));
  ASSERT_EQ(dump.exitStatus, 0) << dump.standardError;
  writeFile(directory / "load.sql", dump.standardOutput +
                                        "SELECT * FROM animals ORDER BY years;\n"
                                        "SELECT * FROM owners;\n"
                                        "SELECT typeof(years) FROM animals LIMIT 1;\n"
                                        "INSERT INTO animals VALUES ('Joe', 'dog', 1);\n");
  ProcessResult sqlite =
      runProgram("/bin/sh", {"-c", "exec /usr/bin/sqlite3 :memory: < load.sql"}, directory.path());
  EXPECT_EQ(sqlite.standardOutput, "Mr Bo, Jr||-3\nJoe|cat|4\nO\"Neil|Joe\ninteger\n");
  // The key came along.
  EXPECT_NE(sqlite.standardError.find("UNIQUE constraint failed: animals.name"), std::string::npos)
      << sqlite.standardError;
}

TEST_F(ShellTest, DumpWarnsOfNamesThatWillNotLoadAndWritesThemAllTheSame) {
  const std::vector<std::string> lines = {
      "CREATE TABLE t ( a INTEGER ) ;",
      "CREATE TABLE T ( a INTEGER ) ;",
      "CREATE TABLE sqlite_x ( a INTEGER , A VARCHAR(2) ) ;",
      "INSERT INTO T VALUES FROM ( 1 ) ;",
      "INSERT INTO sqlite_x VALUES FROM ( 2 , b ) ;",
      ".dump",
  };
  writeScript("dump.txt", lines);
  ProcessResult dump = run({"dump.txt"});
  EXPECT_EQ(dump.exitStatus, 0);
  EXPECT_EQ(dump.standardOutput,
            "BEGIN TRANSACTION;\n"
            "CREATE TABLE \"t\" (\"a\" BIGINT, UNIQUE (\"a\"));\n"
            "CREATE TABLE \"T\" (\"a\" BIGINT, UNIQUE (\"a\"));\n"
            "INSERT INTO \"T\" VALUES (1);\n"
            "CREATE TABLE \"sqlite_x\" (\"a\" BIGINT, \"A\" VARCHAR(2), UNIQUE (\"a\", \"A\"));\n"
            "INSERT INTO \"sqlite_x\" VALUES (2, 'b');\n"
            "COMMIT;\n");
  EXPECT_EQ(dump.standardError,
            "dump.txt:6: warning: the relations t and T differ only in case, which SQLite does "
            "not tell apart\n"
            "dump.txt:6: warning: the relation sqlite_x will not load into SQLite: names "
            "beginning \"sqlite_\", in any case, are reserved there\n"
            "dump.txt:6: warning: the attributes a and A of the relation sqlite_x differ only in "
            "case, which SQLite does not tell apart\n");
}

}  // namespace
}  // namespace minidb::testing
