// minidb-shell carrying its lines out: what a script prints, where its
// errors are reported, the exit status, and the session's log as a replay.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "database/Database.h"
#include "grammar/StatementSplitter.h"
#include "shell/ShellFixture.h"

namespace minidb::testing {
namespace {

// Runs the shell on command line arguments, script files and standard input, then compares its
// exit status, its two output streams and its saved log with exact texts. Tests with many variants
// hold them in a table of cases and loop over it, removing the log before each run so that a case
// is not judged by the log of the one before. The later tests feed a log back in, through .read or
// -f, and expect the same tables again. Several tests build the animals relation by different
// statements and compare it with the one printed form below.
const std::string kCreate =
    "CREATE TABLE animals ( name VARCHAR(20) , kind VARCHAR(8) , years INTEGER ) "
    "PRIMARY KEY ( name ) ;";

// The numbers are right-aligned and the text left-aligned. Scripts that end in this table must
// leave exactly Joe, cat, 4 and Rex, dog, 11, whatever they inserted, updated or deleted on the
// way.
const std::string kAnimals =
    " name | kind | years\n"
    "------+------+-------\n"
    " Joe  | cat  |     4\n"
    " Rex  | dog  |    11\n"
    "(2 rows)\n";

TEST_F(ShellTest, PrintsWhatShowShowsAndEachRefusalWithItsFileAndLine) {
  // An element's index plus one is its line number in the errors: the second Joe is element 2, so
  // it is refused at script.txt:3. The comment and the blank line count as lines too. Rex's 011 is
  // stored as a number and shows as 11.
  const std::vector<std::string> lines = {
      kCreate,
      "INSERT INTO animals VALUES FROM ( Joe , cat , 4 ) ;",
      "INSERT INTO animals VALUES FROM ( Joe , dog , 2 ) ;",
      "-- a comment",
      "INSERT INTO animals VALUES FROM ( Rex , dog , 011 ) ;",
      "SHOW animals ;",
      "SHOW dogs ;",
      "UPDATE animals SET ( years = four ) ;",
      "",
  };
  writeScript("script.txt", lines);
  ProcessResult shell = runLogged({"-f", "script.txt"});
  EXPECT_EQ(shell.exitStatus, 1);
  EXPECT_EQ(shell.standardOutput, kAnimals);
  EXPECT_EQ(shell.standardError,
            "script.txt:3: Error: animals already holds the key name = Joe\n"
            "script.txt:7: Error: no relation named dogs\n"
            "script.txt:8: Error: \"four\" is not an INTEGER (attribute years)\n");
  // The log holds the whole script, refused statements, comment and blank line included, so line
  // numbers in a replay match those of the script.
  EXPECT_EQ(sessionLog(), joinLines(lines));
}

// Statements as a script holds them: each refusal names the line where its
// statement begins; the log holds the lines read, but not a statement left
// unfinished (only what ran before it on its line).
TEST_F(ShellTest, StatementsRunOverLinesAndShareThemAndErrorsNameTheLineWhereEachBegins) {
  struct Case {
    std::vector<std::string> lines;
    std::string errors;
    // Left empty when the log should equal the lines as given; the check in the loop then uses the
    // joined lines instead.
    std::string log;
  };
  const Case cases[] = {
      {{"CREATE TABLE t (a INTEGER);INSERT INTO t VALUES FROM (1);SHOW u;", "SHOW", "  v", ";"},
       "script.txt:1: Error: no relation named u\nscript.txt:2: Error: no relation named v\n",
       ""},
      {{"INSERT INTO t", "  VALUES FROM ( x ) ;"},
       "script.txt:1: Error: no relation named t\n",
       ""},
      {{"SHOW \"u ;", "SHOW u ;"},
       "script.txt:1: Error: unclosed quote at token 2\nscript.txt:2: Error: no relation named u\n",
       ""},
      {{"show u ;"},
       "script.txt:1: Error: unknown statement \"show\": keywords are upper case (SHOW)\n",
       ""},
      {{"SHOW u ; SHOW", "  u"},
       "script.txt:1: Error: no relation named u\n"
       "script.txt:1: Error: the input ends inside a statement\n",
       "SHOW u ; \n"},
  };
  for (const Case& c : cases) {
    writeScript("script.txt", c.lines);
    removeSessionLog();
    ProcessResult shell = runLogged({"-f", "script.txt"});
    EXPECT_EQ(shell.exitStatus, 1) << c.lines.front();
    EXPECT_EQ(shell.standardError, c.errors) << c.lines.front();
    EXPECT_EQ(sessionLog(), c.log.empty() ? joinLines(c.lines) : c.log) << c.lines.front();
  }
}

TEST_F(ShellTest, ExitStatusSaysWhetherAStatementFailedAndBailStopsAtTheFirst) {
  const std::string fails = "SHOW dogs ;";
  const std::string shows = "SHOW animals ;";
  const std::string empty = " a\n---\n(0 rows)\n";
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> lines;
    int status;
    std::string output;
    std::string errors;
    // How many of the lines the shell takes before it stops. The log must hold exactly these, so a
    // line after a bail or an EXIT must not appear in it.
    std::size_t linesRead;
  };
  const Case cases[] = {
      {{}, {"CREATE TABLE animals ( a INTEGER ) ;", shows}, 0, empty, "", 2},
      {{},
       {fails, "CREATE TABLE animals ( a INTEGER ) ;", shows},
       1,
       empty,
       "-:1: Error: no relation named dogs\n",
       3},
      {{"--bail"},
       {"CREATE TABLE animals ( a INTEGER ) ;", fails, shows},
       1,
       "",
       "-:2: Error: no relation named dogs\n",
       2},
      {{"--bail"}, {"CREATE TABLE animals ( a INTEGER ) ;", shows}, 0, empty, "", 2},
      {{}, {"CREATE TABLE animals ( a INTEGER ) ;", "EXIT ;", shows}, 0, "", "", 2},
      // Refused, and still the end of the session.
      {{},
       {"EXIT now ;", shows},
       1,
       "",
       "-:1: Error: expected \";\" at token 2, found \"now\"\n",
       1},
  };
  for (const Case& c : cases) {
    removeSessionLog();
    ProcessResult shell = runLogged(c.arguments, joinLines(c.lines));
    // The last line read labels a failed check. linesRead must be at least 1, since 0 would wrap
    // around to an index far outside the vector.
    const std::string& shown = c.lines[c.linesRead - 1];
    EXPECT_EQ(shell.exitStatus, c.status) << shown;
    EXPECT_EQ(shell.standardOutput, c.output) << shown;
    EXPECT_EQ(shell.standardError, c.errors) << shown;
    std::vector<std::string> read(c.lines.begin(), c.lines.begin() + c.linesRead);
    EXPECT_EQ(sessionLog(), joinLines(read)) << shown;
  }
}

// -f and -c in the order given, standard input only without them; no save
// file in execute mode, the log only where --log asks.
TEST_F(ShellTest, RunsTheInputsOfTheCommandLineInOrder) {
  writeScript("show.txt", {"SHOW t ;"});
  const std::string create = "CREATE TABLE t ( a INTEGER ) ;";
  const std::string oneRow = " a\n---\n 1\n(1 row)\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string input;
    int status;
    std::string output;
    std::string errors;
    std::string log;
  };
  // In the first case the table on standard input must be neither created nor logged, because -c
  // and -f are given. In the second, "-" places standard input between two commands: the first
  // SHOW fails, t is then created, and the second SHOW finds it. In the case that ends one -c with
  // SHOW and begins the next with "t ;", the two are not joined, so each gives its own error.
  const Case cases[] = {
      {{"-c", create + "\nINSERT INTO t VALUES FROM ( 1 ) ;", "-f", "show.txt"},
       "CREATE TABLE never ( a INTEGER ) ;\n",
       0,
       oneRow,
       "",
       create + "\nINSERT INTO t VALUES FROM ( 1 ) ;\nSHOW t ;\n"},
      {{"--command", "SHOW t ;", "--file", "-", "-c", "SHOW t ;\n.tables"},
       create + "\n",
       1,
       " a\n---\n(0 rows)\nt\n",
       "-c:1: Error: no relation named t\n",
       "SHOW t ;\n" + create + "\nSHOW t ;\n.tables\n"},
      // An EXIT in a -c text ends the session; a statement left unfinished
      // there is refused at its end.
      {{"-c", ".tables\nEXIT ;\nSHOW t ;", "-c", "SHOW t ;"}, "", 0, "", "", ".tables\nEXIT ;\n"},
      {{"-c", create + " SHOW", "-c", "  t ;"},
       "",
       1,
       "",
       "-c:1: Error: the input ends inside a statement\n"
       "-c:1: Error: unknown statement \"t\" at token 1\n",
       create + " \n  t ;\n"},
      {{"--bail", "-c", "SHOW t ;", "-f", "show.txt"},
       "",
       1,
       "",
       "-c:1: Error: no relation named t\n",
       "SHOW t ;\n"},
      {{"-c", ""}, create + "\n", 0, "", "", ""},
      {{}, create + "\n.tables\n", 0, "t\n", "", create + "\n.tables\n"},
  };
  for (const Case& c : cases) {
    // The value of the first option serves as label, or "-c" in the case that starts with --bail.
    // The run without arguments has no element 1 to read.
    const std::string shown = c.arguments.empty() ? "" : c.arguments[1];
    removeSessionLog();
    ProcessResult shell = runLogged(c.arguments, c.input);
    EXPECT_EQ(shell.exitStatus, c.status) << shown;
    EXPECT_EQ(shell.standardOutput, c.output) << shown;
    EXPECT_EQ(shell.standardError, c.errors) << shown;
    EXPECT_EQ(sessionLog(), c.log) << shown;
    EXPECT_FALSE(hasSaveFile()) << shown;
  }
  // Without --log, nothing is written.
  removeSessionLog();
  EXPECT_EQ(run({"-c", create}).exitStatus, 0);
  EXPECT_FALSE(hasSessionLog());
  EXPECT_FALSE(hasSaveFile());
}

// A log replayed by a .read and logged again holds the lines that .read
// ran, so that no log ever reads itself, however often it is replayed.
TEST_F(ShellTest, ALogThatIsReadBackNeverReadsItself) {
  const std::string create = "CREATE TABLE t ( a INTEGER ) ;";
  // SHOW never would fail and give status 1 if it were reached, so status 0 shows that the EXIT
  // ended the session.
  ASSERT_EQ(runLogged({"-c", create, "-c", "EXIT ;\nSHOW never ;"}).exitStatus, 0);
  ASSERT_EQ(sessionLog(), create + "\nEXIT ;\n");
  // Each replay runs the lines before it and adds its own.
  std::string tables;
  std::string shown;
  // The first replay runs the CREATE and EXIT from the log, then its own .tables: one "t" is
  // printed, and the new log holds the CREATE and one .tables. The second finds that .tables in
  // the log and adds another, printing "t" twice. The EXIT read from the log does not stop the
  // .tables after the .read, and is not logged again.
  for (int replay = 0; replay < 3; ++replay) {
    tables += ".tables\n";
    shown += "t\n";
    ProcessResult shell = runLogged({"-c", ".read session.log\n.tables"});
    EXPECT_EQ(shell.exitStatus, 0) << replay;
    EXPECT_EQ(shell.standardOutput, shown) << replay;
    EXPECT_EQ(shell.standardError, "") << replay;
    EXPECT_EQ(sessionLog(), create + "\n" + tables) << replay;
  }
}

TEST_F(ShellTest, AFailureInAnyFileOfTheRunGivesStatus1) {
  writeScript("first.txt", {"SHOW dogs ;"});
  writeScript("second.txt", {"CREATE TABLE dogs ( name VARCHAR(5) ) ;", "SHOW dogs ;"});
  // The second file still runs after the failure in the first, and its success does not reset the
  // status.
  ProcessResult shell = run({"-f", "first.txt", "-f", "second.txt"});
  EXPECT_EQ(shell.exitStatus, 1);
  EXPECT_EQ(shell.standardOutput, " name\n------\n(0 rows)\n");
  EXPECT_EQ(shell.standardError, "first.txt:1: Error: no relation named dogs\n");
}

TEST_F(ShellTest, ReplayingTheSessionLogRebuildsTheSameTables) {
  writeFile(directory / "owners.csv", "owner,pet\r\nAnn,Joe\r\n\"Lee, B\",Rex\r\n");
  // The last statement is unfinished at the end of the file.
  writeScript("more.txt", {"INSERT INTO animals VALUES FROM ( Tom , cat , 1 ) ;", "SHOW animals"});
  // Joe starts with 3 years and is updated to 4, Tom comes in through .read and is deleted again,
  // and the second Rex is refused, which leaves the rows of kAnimals.
  const std::vector<std::string> lines = {
      kCreate,
      "INSERT INTO animals VALUES FROM ( Joe , cat , 3 ) ; INSERT INTO animals",
      "  VALUES FROM ( Rex , dog , 11 ) ;",
      "INSERT INTO animals VALUES FROM ( Rex , cat , 1 ) ;",
      "UPDATE animals SET ( years = 4 ) WHERE ( name Joe = ) ;",
      ".read more.txt",
      "DELETE FROM animals WHERE ( name Tom = ) ;",
      ".import owners.csv owners",
      "CREATE TABLE gone ( a INTEGER ) ;",
      "DROP TABLE gone ;",
  };
  writeScript("script.txt", lines);
  ProcessResult shell = runLogged({"-f", "script.txt"});
  ASSERT_EQ(shell.exitStatus, 1);
  EXPECT_EQ(shell.standardError,
            "script.txt:4: Error: animals already holds the key name = Rex\n"
            "more.txt:2: Error: the input ends inside a statement\n");
  // The lines .read ran stand in place of its line, without the unfinished
  // statement.
  std::vector<std::string> logged = lines;
  // Index 5 is the .read line. One line takes the place of one line, so the numbering of the log
  // stays that of the script.
  logged[5] = "INSERT INTO animals VALUES FROM ( Tom , cat , 1 ) ;";
  ASSERT_EQ(sessionLog(), joinLines(logged));

  // The .import line stays in the log as it was, so the replay needs owners.csv still in the
  // directory.
  std::filesystem::rename(directory / kLog, directory / "replay.txt");
  writeScript("show.txt", {".tables", "SHOW animals ;", "SHOW owners ;"});
  ProcessResult replay = run({"-f", "replay.txt", "-f", "show.txt"});
  EXPECT_EQ(replay.standardOutput, "animals\nowners\n" + kAnimals +
                                       " owner  | pet\n"
                                       "--------+-----\n"
                                       " Ann    | Joe\n"
                                       " Lee, B | Rex\n"
                                       "(2 rows)\n");
  // The refused insert is in the log and is refused again at the same line. The unfinished SHOW
  // was not logged, so its error does not return.
  EXPECT_EQ(replay.standardError,
            "replay.txt:4: Error: animals already holds the key name = Rex\n");
}

// A library user that reads its input as the shell does, split into
// statements and each line logged: the shell replays its saved log into the
// same tables.
TEST_F(ShellTest, ReplayingALogTheLibraryKeptRebuildsTheSameTables) {
  Database database{CommandLogging::kKept};
  StatementSplitter splitter;
  std::vector<InputPiece> pieces;
  long number = 0;
  // The literals are wrapped in std::string because the braced list must have one element type,
  // and kCreate is already a std::string.
  for (const std::string& line : {
           kCreate,
           std::string("INSERT INTO animals VALUES FROM (Joe,cat,4);"),
           std::string("INSERT INTO animals"),
           std::string(
               "  VALUES FROM ( Ann , cat , 3 ) ; DELETE FROM animals WHERE ( name Ann = ) ;"),
           std::string("INSERT INTO animals VALUES FROM ( Rex , dog , 11 ) ; -- the last"),
           std::string("INSERT INTO dogs VALUES FROM ( 1 ) ;"),
       }) {
    database.log(line);
    splitter.addLine(line, ++number, pieces);
    for (const InputPiece& piece : pieces) database.execute(piece.text);
  }
  std::string reason;
  ASSERT_TRUE(database.saveLog((directory / "log.txt").string(), reason)) << reason;
  const std::string log = readFile(directory / "log.txt");

  writeScript("show.txt", {".tables", "SHOW animals ;"});
  ProcessResult replay = runLogged({"-f", "log.txt", "-f", "show.txt"});
  EXPECT_EQ(replay.standardOutput, "animals\n" + kAnimals);
  EXPECT_EQ(replay.standardError, "log.txt:6: Error: no relation named dogs\n");
  // The shell's own log repeats the library's text unchanged, then adds the lines of show.txt.
  EXPECT_EQ(sessionLog(), log + ".tables\nSHOW animals ;\n");
}

TEST_F(ShellTest, ReportsALogThatCannotBeWrittenOnStandardError) {
  // A directory in the log's place makes the save fail. Both statements succeed, so status 1 can
  // only come from the log.
  std::filesystem::create_directory(directory / kLog);
  ProcessResult shell = runLogged({}, "CREATE TABLE a ( b INTEGER ) ;\nEXIT ;\n");
  EXPECT_EQ(shell.exitStatus, 1);
  EXPECT_EQ(shell.standardOutput, "");
  EXPECT_EQ(shell.standardError, "minidb-shell: cannot save session.log: Is a directory\n");
  EXPECT_TRUE(std::filesystem::is_directory(directory / kLog));
}

}  // namespace
}  // namespace minidb::testing
