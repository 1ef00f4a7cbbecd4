// minidb-shell run as a user runs it, on scripts and standard input.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shell/ShellFixture.h"

namespace minidb::testing {
namespace {

// The shell prints this on standard output after what the lines print, not on standard error, and
// tests compare it byte for byte, line feed included.
const std::string kSaveFailed = "Failure to save: savefile.txt could not be written.\n";

// Every statement form, well formed and not, and lines of no statement.
const std::vector<std::string> kEveryForm = {
    "INSERT INTO animals VALUES FROM  ( Joe , cat , 4 ) ;",
    "INSERT INTO animals VALUES FROM RELATION pets ;",
    "CREATE TABLE animals ( name VARCHAR(20) , kind VARCHAR(8) ) PRIMARY KEY ( name ) ;",
    "UPDATE animals SET ( kind = dog ) WHERE ( name Joe == ) ;",
    "DELETE FROM animals WHERE ( kind cat == ) ;",
    "SHOW animals ;",
    "OPEN ;",
    "SAVE animals ;",
    "CLOSE animals ;",
    "SHOW Dogs",
    "show Dogs ;",
    "INSERT SHOW ;",
    "CREATE INSERT ;",
    "INSERT INTO",
    ";",
    "",
    " \t ",
    "\tSHOW\t Dogs  ;  ",
};

// The expected output comes from interpreterOutput on the same lines, so the shell is held to the
// interpreter and not to a copied text. Malformed statements still leave exit status 0 and nothing
// on standard error. kEveryForm must hold no line that stops the shell, or the lines after it
// would be missing from both the output and the save.
TEST_F(ShellTest, PrintsWhatTheInterpreterPrintsAndSavesEveryLine) {
  writeScript("script.txt", kEveryForm);
  ProcessResult shell = run({"--report", "-f", "script.txt"});
  EXPECT_EQ(shell.exitStatus, 0);
  EXPECT_EQ(shell.standardOutput, interpreterOutput(kEveryForm));
  EXPECT_EQ(shell.standardError, "");
  EXPECT_EQ(saveFile(), joinLines(kEveryForm));
}

TEST_F(ShellTest, ReplaysItsOwnSaveFile) {
  writeScript("script.txt", kEveryForm);
  ASSERT_EQ(run({"--report", "-f", "script.txt"}).exitStatus, 0);
  // Moving the save file away also clears its place, so the last check can pass only on a file
  // that the replay itself wrote.
  std::filesystem::rename(directory / "savefile.txt", directory / "replay.txt");
  ProcessResult replay = run({"--report", "-f", "replay.txt"});
  EXPECT_EQ(replay.standardOutput, interpreterOutput(kEveryForm));
  EXPECT_EQ(saveFile(), joinLines(kEveryForm));
}

TEST_F(ShellTest, StopsAfterAnExitStatement) {
  struct Case {
    std::string line;
    bool stops;
  };
  // A line stops the shell when its first token is EXIT and its last is a semicolon, with white
  // space between tokens. "EXIT now ;" therefore stops, while "EXIT;" is a single token and "EXIT
  // ; more" does not end in the semicolon.
  const Case cases[] = {
      {"EXIT ;", true},
      {"EXIT ; ", true},
      {" \tEXIT\t;", true},
      {"EXIT now ;", true},
      {"EXIT;", false},
      {"EXIT", false},
      {"exit ;", false},
      {"SHOW EXIT ;", false},
      {"EXIT ; more", false},
      // The EXIT handler runs here too, but the statement is an INSERT.
      {"INSERT EXIT ;", false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = {"SHOW Before ;", c.line, "SHOW After ;", "EXIT ;"};
    // Holds the lines the shell should consume. For "EXIT ;" the resize leaves "SHOW Before ;" and
    // the EXIT itself, which is still run and saved; for "EXIT;" all four stay, and the closing
    // "EXIT ;" ends the run.
    std::vector<std::string> read = lines;
    if (c.stops) read.resize(2);
    removeSaveFile();
    ProcessResult shell = run({"--report"}, joinLines(lines));
    EXPECT_EQ(shell.exitStatus, 0) << c.line;
    EXPECT_EQ(shell.standardOutput, interpreterOutput(read)) << c.line;
    EXPECT_EQ(saveFile(), joinLines(read)) << c.line;
  }
}

// The dash takes its turn among the files, and first.txt, named twice, is read twice. The save is
// one file holding all six lines in the order they were read.
TEST_F(ShellTest, ReadsTheFilesInOrderWithDashForStandardInput) {
  writeScript("first.txt", {"SHOW First ;", "INSERT INTO a VALUES FROM ( 1 ) ;"});
  writeScript("last.txt", {"SHOW Last ;"});
  ProcessResult shell =
      run({"--report", "-f", "first.txt", "-f", "-", "-f", "last.txt", "-f", "first.txt"},
          "SHOW Typed ;\n");
  std::vector<std::string> read = {"SHOW First ;", "INSERT INTO a VALUES FROM ( 1 ) ;",
                                   "SHOW Typed ;", "SHOW Last ;",
                                   "SHOW First ;", "INSERT INTO a VALUES FROM ( 1 ) ;"};
  EXPECT_EQ(shell.exitStatus, 0);
  EXPECT_EQ(shell.standardOutput, interpreterOutput(read));
  EXPECT_EQ(saveFile(), joinLines(read));
}

TEST_F(ShellTest, AnExitEndsTheWholeRunNotJustItsFile) {
  // One skipped line follows the EXIT in the same file and the other waits in the next file;
  // neither may reach the output or the save.
  writeScript("first.txt", {"EXIT ;", "SHOW Skipped ;"});
  writeScript("second.txt", {"SHOW Skipped ;"});
  ProcessResult shell = run({"--report", "-f", "first.txt", "-f", "second.txt"});
  EXPECT_EQ(shell.standardOutput, interpreterOutput({"EXIT ;"}));
  EXPECT_EQ(saveFile(), "EXIT ;\n");
}

TEST_F(ShellTest, SplitsLinesAtLineFeedsWithOrWithoutCarriageReturns) {
  // With 2^20 letters the line is 1,048,583 bytes long, so it has to be put together from many
  // reads of ordinary size.
  const std::string longLine = "SHOW " + std::string(1 << 20, 'x') + " ;";
  struct Case {
    std::string input;
    std::vector<std::string> lines;
  };
  // One carriage return directly before a line feed is dropped, so "\r\r\n" keeps the first of its
  // two. Empty input gives no line at all, not one empty line, and a last line needs no line feed.
  // The NUL case passes its lengths, 9 and 8, because a std::string built from the bare literal
  // would end at the NUL.
  const Case cases[] = {
      {"", {}},
      {"SHOW A ;\nSHOW B ;\n", {"SHOW A ;", "SHOW B ;"}},
      {"SHOW A ;\r\nSHOW B ;\r\n", {"SHOW A ;", "SHOW B ;"}},
      {"SHOW A ;\nSHOW B ;", {"SHOW A ;", "SHOW B ;"}},
      {"\n\r\n\n", {"", "", ""}},
      // A carriage return anywhere else belongs to the line.
      {"SHOW\rA ;\n", {"SHOW\rA ;"}},
      {"SHOW A ;\r\r\n", {"SHOW A ;\r"}},
      {"SHOW A ;\r", {"SHOW A ;\r"}},
      {std::string("SHOW \0 ;\n", 9), {std::string("SHOW \0 ;", 8)}},
      {longLine + "\r\n" + longLine, {longLine, longLine}},
  };
  for (const Case& c : cases) {
    // Labels a failure with at most 40 bytes, since the longest input is over two megabytes.
    std::string shown = c.input.substr(0, 40);
    removeSaveFile();
    ProcessResult shell = run({"--report"}, c.input);
    EXPECT_EQ(shell.exitStatus, 0) << shown;
    EXPECT_EQ(shell.standardOutput, interpreterOutput(c.lines)) << shown;
    EXPECT_EQ(saveFile(), joinLines(c.lines)) << shown;
  }
}

TEST_F(ShellTest, RefusesBadArgumentsAndUnopenableInputsBeforeRunningAnyLine) {
  writeScript("good.txt", {"SHOW Dogs ;"});
  std::filesystem::create_directory(directory / "folder");
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // Where good.txt comes before the bad argument, its line would show in the output if the shell
  // ran files as it went. An option that takes a value takes the next word whatever it looks like,
  // so "--file --help" tries to open a file named --help.
  const Case cases[] = {
      {{"-f", "good.txt", "-f", "missing.txt"},
       "cannot open missing.txt: No such file or directory"},
      {{"-f", "folder", "-f", "good.txt"}, "cannot open folder: Is a directory"},
      {{"--file", "--help"}, "cannot open --help: No such file or directory"},
      {{"--bogus", "-f", "good.txt"}, "unknown option '--bogus' (see minidb-shell --help)"},
      {{"-f", "good.txt", "-x"}, "unknown option '-x' (see minidb-shell --help)"},
      {{"-f", "good.txt", "-f"}, "-f takes a FILE (see minidb-shell --help)"},
      {{"--command"}, "--command takes a TEXT (see minidb-shell --help)"},
      {{"--log"}, "--log takes a FILE (see minidb-shell --help)"},
      {{"--log", "a.log", "--log", "b.log"}, "--log is given twice"},
      // A file where the database goes is most likely one to run.
      {{"good.txt"},
       "good.txt is a file, not a database; to run its lines: minidb-shell -f good.txt"},
      {{"--", "good.txt"},
       "good.txt is a file, not a database; to run its lines: minidb-shell -f good.txt"},
      {{"good.txt", "my script"},
       "only one DATABASE can be given, not good.txt 'my script'; "
       "to run several files: -f good.txt -f 'my script'"},
      {{"-"}, "- is no database; to run standard input: minidb-shell -f -"},
      {{"--report", "good.txt"},
       "good.txt is a file, not a database; to run its lines: minidb-shell --report -f good.txt"},
      {{"--report", "folder"},
       "--report takes no DATABASE (it reads its lines from -f files or standard input and "
       "saves them to savefile.txt)"},
      {{"--report", "-f", "good.txt", "-c", "SHOW a ;"},
       "--report takes no -c (it reads its lines from -f files or standard input and saves "
       "them to savefile.txt)"},
      {{"--log", "a.log", "--report"},
       "--report takes no --log (it reads its lines from -f files or standard input and saves "
       "them to savefile.txt)"},
  };
  for (const Case& c : cases) {
    ProcessResult shell = run(c.arguments);
    EXPECT_EQ(shell.exitStatus, 2) << c.message;
    // Comparing the whole text also rules out a second message after the first.
    EXPECT_EQ(shell.standardError, "minidb-shell: " + c.message + "\n");
    EXPECT_EQ(shell.standardOutput, "") << c.message;
    EXPECT_FALSE(hasSaveFile()) << c.message;
  }
}

TEST_F(ShellTest, RefusesADirectoryAsStandardInput) {
  // `sh -c` sets $0 to the word after the script, so the path in kShell needs no quoting inside
  // it. Opening a directory for reading succeeds, so sh does not complain and the shell itself has
  // to notice.
  ProcessResult shell = runProgram("/bin/sh", {"-c", "exec \"$0\" < .", kShell}, directory.path());
  EXPECT_EQ(shell.exitStatus, 2);
  EXPECT_EQ(shell.standardError, "minidb-shell: cannot open -: Is a directory\n");
  EXPECT_FALSE(hasSaveFile());
}

TEST_F(ShellTest, PrintsHelpAndVersionWithoutRunningAnything) {
  ProcessResult help = run({"--help", "missing.txt"});
  EXPECT_EQ(help.exitStatus, 0);
  // rfind with position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(help.standardOutput.rfind("Usage: minidb-shell [OPTION ...] [DATABASE]\n", 0), 0u)
      << help.standardOutput;
  EXPECT_NE(help.standardOutput.find("  --report            hand each line (from -f files or"),
            std::string::npos)
      << help.standardOutput;

  ProcessResult version = run({"--version"}, "SHOW Dogs ;\n");
  EXPECT_EQ(version.exitStatus, 0);
  // MINIDB_VERSION has to be a string literal, as it is joined to its neighbours at compile time.
  EXPECT_EQ(version.standardOutput, "minidb-shell " MINIDB_VERSION "\n");
  EXPECT_FALSE(hasSaveFile());
}

TEST_F(ShellTest, ReportsASaveThatCannotBeWritten) {
  // A directory in the save file's place makes the write fail even for root, whom permission bits
  // would not stop.
  std::filesystem::create_directory(directory / "savefile.txt");
  ProcessResult shell = run({"--report"}, "SHOW Dogs ;\nEXIT ;\n");
  EXPECT_EQ(shell.exitStatus, 1);
  EXPECT_EQ(shell.standardOutput, interpreterOutput({"SHOW Dogs ;", "EXIT ;"}) + kSaveFailed);
  EXPECT_TRUE(std::filesystem::is_directory(directory / "savefile.txt"));
}

TEST_F(ShellTest, LeavesTheLinesAfterExitToTheNextReaderOfAFile) {
  writeFile(directory / "input.txt", "SHOW Dogs ;\nEXIT ;\nleft for cat\n");
  // The braces give the shell and cat one open file, and so one read position. The shell must
  // leave it at byte 19, just after "EXIT ;\n"; if it read ahead and did not move back, cat would
  // print nothing.
  ProcessResult shell = runProgram(
      "/bin/sh", {"-c", "{ \"$0\" --report; cat; } < input.txt", kShell}, directory.path());
  EXPECT_EQ(shell.standardOutput, interpreterOutput({"SHOW Dogs ;", "EXIT ;"}) + "left for cat\n");
}

}  // namespace
}  // namespace minidb::testing
