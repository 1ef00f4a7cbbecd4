// The shell's "." commands, run through minidb-shell: what each prints or
// refuses, .read and its nesting, CSV in and out, and .dump into SQLite.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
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
    // Fed after kCatalog. The first of them also labels a failed check, so a case needs at least
    // one.
    std::vector<std::string> lines;
    std::string output;
    // The whole of standard error. Empty means that the case must succeed, since the expected exit
    // status is derived from it.
    std::string errors;
    // A .read is logged as the lines it runs: none when its file does not
    // open.
    bool logged = true;
  };
  // The NUL case passes its length because a string built from the bare literal would stop at the
  // NUL: 25 bytes of command, the NUL and the 4 of ".txt" make 30.
  const Case cases[] = {
      {{".tables"}, "animals\nowners\n", ""},
      {{".schema owners"}, "CREATE TABLE owners ( owner VARCHAR(9) , pet VARCHAR(20) ) ;\n", ""},
      {{".schema"},
       kCatalog[0] + "\nCREATE TABLE owners ( owner VARCHAR(9) , pet VARCHAR(20) ) ;\n",
       ""},
      {{".mode csv", "SHOW animals ;"},
       "name,kind,years\r\nJoe,cat,4\r\n\"Mr Bo, Jr\",\"\",-3\r\n",
       ""},
      {{".mode list", ".headers off", "SHOW animals ;", ".headers on", "SHOW owners ;"},
       "Joe|cat|4\nMr Bo, Jr||-3\nowner|pet\nO\"Neil|Joe\n",
       ""},
      {{".help once"},
       ".once FILE\n  as .output FILE, for the next statement or command only\n",
       ""},
      {{".help .quit"}, ".quit\n  ends the session, as EXIT ; does\n", ""},
      {{".help quit now"}, "", "-:6: Error: usage: .help [COMMAND]\n"},
      {{".help nothing"},
       "",
       "-:6: Error: unknown command \"nothing\" (.help lists the commands)\n"},
      {{".headers yes"}, "", "-:6: Error: .headers takes on or off, not \"yes\"\n"},
      {{".timer"}, "", "-:6: Error: usage: .timer on|off\n"},
      {{".once"}, "", "-:6: Error: usage: .once FILE\n"},
      {{".output a b"}, "", "-:6: Error: usage: .output [FILE]\n"},
      {{".quit now"}, "", "-:6: Error: usage: .quit\n"},
      {{".read \"my file"}, "", "-:6: Error: the quote of word 2 is not closed\n"},
      {{".read \"my\"file"}, "", "-:6: Error: word 2 goes on after its closing quote\n"},
      {{".read \"my file.txt\""},
       "",
       "-:6: Error: cannot open my file.txt: No such file or directory\n",
       false},
      {{".mode tsv", "SHOW owners ;"}, "owner\tpet\nO\"Neil\tJoe\n", ""},
      {{".mode csv", ".mode table", "SHOW owners ;"},
       " owner  | pet\n--------+-----\n O\"Neil | Joe\n(1 row)\n",
       ""},
      {{".schema dogs"}, "", "-:6: Error: no relation named dogs\n"},
      {{".mode html"},
       "",
       "-:6: Error: unknown mode \"html\" (table|box|markdown|csv|tsv|list|line|json)\n"},
      {{".tables animals"}, "", "-:6: Error: usage: .tables\n"},
      {{".mode"}, "", "-:6: Error: usage: .mode table|box|markdown|csv|tsv|list|line|json\n"},
      {{".import animals.csv"}, "", "-:6: Error: usage: .import [--csv|--tsv] FILE r\n"},
      {{".import --tsv animals.csv"}, "", "-:6: Error: usage: .import [--csv|--tsv] FILE r\n"},
      {{".import animals.csv a b"}, "", "-:6: Error: usage: .import [--csv|--tsv] FILE r\n"},
      {{".import -csv animals.csv a"}, "", "-:6: Error: usage: .import [--csv|--tsv] FILE r\n"},
      {{".import --xml animals.xml a"},
       "",
       "-:6: Error: unknown option \"--xml\" (--csv or --tsv)\n"},
      {{".export animals"}, "", "-:6: Error: usage: .export r FILE\n"},
      {{".read"}, "", "-:6: Error: usage: .read FILE\n"},
      {{".frobnicate"},
       "",
       "-:6: Error: unknown command \".frobnicate\" (.help lists the commands)\n"},
      {{". tables"}, "", "-:6: Error: unknown command \".\" (.help lists the commands)\n"},
      // Blanks before the "." where a statement would begin.
      {{" \t.tables"}, "animals\nowners\n", ""},
      {{".export dogs dogs.csv"}, "", "-:6: Error: no relation named dogs\n"},
      {{".import missing.csv dogs"},
       "",
       "-:6: Error: cannot open missing.csv: No such file or directory\n"},
      {{".import missing.csv owners"}, "", "-:6: Error: a relation named owners already exists\n"},
      {{".read missing.txt"},
       "",
       "-:6: Error: cannot open missing.txt: No such file or directory\n",
       false},
      // Cut at the NUL, the name would be "owners.csv".
      {{std::string(".export owners owners.csv\0.txt", 30)},
       "",
       "-:6: Error: a command cannot hold a NUL byte\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = kCatalog;
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    // The cases share the fixture's directory, so a save file left by the case before could
    // otherwise be compared with this one's lines.
    removeSaveFile();
    ProcessResult shell = run({}, joinLines(lines));
    EXPECT_EQ(shell.standardOutput, c.output) << c.lines.front();
    EXPECT_EQ(shell.standardError, c.errors) << c.lines.front();
    // One refused command is enough for status 1, even when the session then runs to the end of
    // its input.
    EXPECT_EQ(shell.exitStatus, c.errors.empty() ? 0 : 1) << c.lines.front();
    // Drops only the last line, which is right as long as a case that is not logged consists of
    // its .read alone.
    if (!c.logged) lines.pop_back();
    // A refused command is still logged as it was typed, leading blanks and NUL included. That
    // holds for a .read refused for its words, such as an unclosed quote; only one whose file does
    // not open is absent.
    EXPECT_EQ(saveFile(), joinLines(lines)) << c.lines.front();
  }
  // The command with the NUL must be refused before a file is opened. No other case exports to
  // this name, so one check after the loop covers it.
  EXPECT_FALSE(std::filesystem::exists(directory / "owners.csv"));
}

// Looks for each word anywhere in the text, so the help may be reordered or reworded as long as
// the statements, operators and commands are still named.
TEST_F(ShellTest, HelpListsTheStatementsOperatorsAndCommands) {
  ProcessResult shell = run({}, ".help\n");
  EXPECT_EQ(shell.exitStatus, 0);
  for (const char* word :
       {"CREATE TABLE", "DROP TABLE", "UPDATE",  "DELETE FROM", "SHOW",     "SAVE",    "OPEN",
        "CLOSE",        "EXIT",       "UNION",   "JOIN",        "SELECT",   ".help",   ".quit",
        ".exit",        ".tables",    ".schema", ".mode",       ".headers", ".output", ".once",
        ".timer",       ".import",    ".export", ".dump",       ".read"}) {
    EXPECT_NE(shell.standardOutput.find(word), std::string::npos) << word;
  }
}

TEST_F(ShellTest, BoxModeDrawsTheTableWithBoxDrawingCharacters) {
  ProcessResult shell = run(
      {}, joinLines({"CREATE TABLE a ( name VARCHAR(9) , kind VARCHAR(9) , years INTEGER ) ;",
                     "INSERT INTO a VALUES FROM ( Joe , cat , 4 ) ;",
                     "INSERT INTO a VALUES FROM ( Rex , dog , 11 ) ;", ".mode box", "SHOW a ;"}));
  // A column is as wide as its longest name or value, with a blank on either side, whatever the
  // declared VARCHAR length: "name" has 4 characters and gets 6 dashes, "years" has 5 and gets 7.
  // Text is set to the left, integers to the right.
  EXPECT_EQ(shell.standardOutput,
            "┌──────┬──────┬───────┐\n"
            "│ name │ kind │ years │\n"
            "├──────┼──────┼───────┤\n"
            "│ Joe  │ cat  │     4 │\n"
            "│ Rex  │ dog  │    11 │\n"
            "└──────┴──────┴───────┘\n"
            "(2 rows)\n");
}

// Moves the output between files and standard output in one session, then checks that each piece
// arrived in exactly one place.
TEST_F(ShellTest, OutputAndOnceSendWhatIsPrintedToAFile) {
  const std::string names = "animals\nowners\n";
  const std::string owners = " owner  | pet\n--------+-----\n O\"Neil | Joe\n(1 row)\n";
  // .output must replace what a file held, not add to it, so this text may not show up in the
  // later comparison.
  writeFile(directory / "all.txt", "old contents\n");
  // Inside a .read, a .once takes the next line of that file.
  writeScript("inner.txt", {".once inner.out", ".tables", "SHOW owners ;"});
  std::vector<std::string> lines = kCatalog;
  // A bare .output goes back to standard output. The .once covers .schema owners only, so the
  // .tables after it prints to standard output again, and the closing .output is never ended by
  // another command.
  lines.insert(lines.end(), {".output all.txt", ".tables", "SHOW owners ;", ".output",
                             ".once \"once \"\"1\"\".txt\"", ".schema owners", ".tables",
                             ".read inner.txt", ".output last.txt", ".tables"});
  ProcessResult shell = run({}, joinLines(lines));
  EXPECT_EQ(shell.exitStatus, 0) << shell.standardError;
  // The names come from the .tables after the .once, the owners table from the SHOW in inner.txt,
  // which follows the one command that its .once took.
  EXPECT_EQ(shell.standardOutput, names + owners);
  EXPECT_EQ(readFile(directory / "all.txt"), names + owners);
  // A quoted word may hold blanks, and "" stands for a quote.
  EXPECT_EQ(readFile(directory / "once \"1\".txt"),
            "CREATE TABLE owners ( owner VARCHAR(9) , pet VARCHAR(20) ) ;\n");
  EXPECT_EQ(readFile(directory / "inner.out"), names);
  // Written at the end of the session.
  EXPECT_EQ(readFile(directory / "last.txt"), names);
}

// Naming a file that cannot be written is no error yet; the refusal comes when the collected
// output is due to be written. The expected line numbers therefore belong to the command that
// causes the writing, not to the one that named the file.
TEST_F(ShellTest, AnOutputFileThatCannotBeWrittenIsRefusedWhenItIsWritten) {
  std::vector<std::string> lines = kCatalog;
  lines.insert(lines.end(), {".output missing/a.txt", ".tables", ".output", ".tables",
                             ".once missing/b.txt", ".tables", ".output missing/c.txt"});
  ProcessResult shell = run({}, joinLines(lines));
  EXPECT_EQ(shell.exitStatus, 1);
  EXPECT_EQ(shell.standardOutput, "animals\nowners\n");
  // The last message begins with the program's name, as no input line is being run by then.
  EXPECT_EQ(shell.standardError,
            "-:8: Error: cannot write missing/a.txt: No such file or directory\n"
            "-:11: Error: cannot write missing/b.txt: No such file or directory\n"
            "minidb-shell: cannot write missing/c.txt: No such file or directory\n");
}

TEST_F(ShellTest, TimerPrintsEachStatementsTimeOnStandardError) {
  std::vector<std::string> lines = kCatalog;
  lines.insert(lines.end(), {".timer on", "SHOW owners ;", "SHOW dogs ;", ".tables", ".timer off",
                             "SHOW owners ;"});
  ProcessResult shell = run({}, joinLines(lines));
  EXPECT_TRUE(
      std::regex_match(shell.standardError, std::regex("Time: [0-9]+\\.[0-9]{3} ms\n"
                                                       "-:8: Error: no relation named dogs\n"
                                                       "Time: [0-9]+\\.[0-9]{3} ms\n")))
      << shell.standardError;
}

TEST_F(ShellTest, QuitAndExitEndTheSessionAsExitDoes) {
  // Both spellings run the same session, with the save file removed in between so that each is
  // compared with its own log.
  for (const char* command : {".quit", ".exit"}) {
    // Inside a .read, only that file.
    writeScript("inner.txt", {command, "SHOW dogs ;"});
    std::vector<std::string> lines = kCatalog;
    lines.insert(lines.end(), {".read inner.txt", ".tables", command});
    removeSaveFile();
    // The SHOW dogs after the command would put an error on standard error if the session went on,
    // and the one in inner.txt does the same for the .read.
    ProcessResult shell = run({}, joinLines(lines) + "SHOW dogs ;\n");
    EXPECT_EQ(shell.exitStatus, 0) << command;
    // Printed by the .tables after the .read, which shows that the command inside inner.txt did
    // not end the session.
    EXPECT_EQ(shell.standardOutput, "animals\nowners\n") << command;
    EXPECT_EQ(shell.standardError, "") << command;
    // The .read is logged as the lines it ran: none, as the command that
    // ended its file is left out.
    lines.erase(lines.end() - 3);
    // Unlike the one that ended inner.txt, the command that ends the session is logged, as the
    // last line.
    EXPECT_EQ(saveFile(), joinLines(lines)) << command;
  }
}

TEST_F(ShellTest, ReadRunsAFileLoggedInPlaceOfItsLineAndItsErrorsNameThatFile) {
  // The second INSERT stands after the EXIT, so a 2 in the relation would mean that the file had
  // been read on.
  writeScript("inner.txt", {"INSERT INTO a VALUES FROM ( 1 ) ;", "SHOW b ;", "EXIT ;",
                            "INSERT INTO a VALUES FROM ( 2 ) ;"});
  writeScript("outer.txt",
              {"CREATE TABLE a ( n INTEGER ) ;", ".read inner.txt", "SHOW c ;", "SHOW a ;"});
  ProcessResult shell = run({}, ".read outer.txt\nSHOW d ;\n");
  EXPECT_EQ(shell.exitStatus, 1);
  // EXIT ends inner.txt only.
  EXPECT_EQ(shell.standardOutput, " n\n---\n 1\n(1 row)\n");
  // Each error carries the name and line of the file being run, with "-" for standard input. None
  // of them stops the session, which goes on to the next line.
  EXPECT_EQ(shell.standardError,
            "inner.txt:2: Error: no relation named b\n"
            "outer.txt:3: Error: no relation named c\n"
            "-:2: Error: no relation named d\n");
  // Without the EXIT that ended inner.txt and what followed it.
  EXPECT_EQ(saveFile(),
            "CREATE TABLE a ( n INTEGER ) ;\nINSERT INTO a VALUES FROM ( 1 ) ;\nSHOW b ;\n"
            "SHOW c ;\nSHOW a ;\nSHOW d ;\n");
}

// With --bail the first error ends the whole session, not just the file that it occurred in.
TEST_F(ShellTest, BailStopsInsideARead) {
  writeScript("inner.txt", {"SHOW b ;", "CREATE TABLE never ( n INTEGER ) ;"});
  ProcessResult shell = run({"--bail"}, ".read inner.txt\n.tables\n");
  EXPECT_EQ(shell.exitStatus, 1);
  // Not enough by itself, since .tables prints nothing when there are no relations. The save file
  // below is what shows that neither the CREATE nor the .tables ran.
  EXPECT_EQ(shell.standardOutput, "");
  EXPECT_EQ(shell.standardError, "inner.txt:1: Error: no relation named b\n");
  // The statement that failed is logged all the same, in place of the .read that ran it.
  EXPECT_EQ(saveFile(), "SHOW b ;\n");
}

TEST_F(ShellTest, ReadGoesSixteenFilesDeepAndNoDeeper) {
  // level1.txt reads level2.txt and so on; each notes its depth first.
  for (int level = 1; level <= 17; ++level) {
    // The INSERT comes before the .read, so the relation depth records how far the nesting got.
    // The file for level 17 is written although it may not be run: without it, the last .read
    // could fail for want of a file rather than for its depth. The level18.txt that it names is
    // never reached.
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
  // The refusal ends nothing but that .read: the files above finish and the SHOW on standard input
  // still prints.
  EXPECT_EQ(shell.standardError, "level16.txt:2: Error: .read goes at most 16 files deep\n");
}

TEST_F(ShellTest, ExportThenImportGivesBackTheSameNamesAndTuples) {
  std::vector<std::string> lines = kCatalog;
  // Both relations are shown in csv mode so that the two outputs can be compared byte for byte.
  lines.insert(lines.end(), {".export animals animals.csv", ".import animals.csv copy", ".mode csv",
                             "SHOW animals ;", "SHOW copy ;", ".schema copy"});
  ProcessResult shell = run({}, joinLines(lines));
  EXPECT_EQ(shell.exitStatus, 0) << shell.standardError;
  // The empty text as "", so that it never reads back as a missing value.
  EXPECT_EQ(readFile(directory / "animals.csv"),
            "name,kind,years\r\nJoe,cat,4\r\n\"Mr Bo, Jr\",\"\",-3\r\n");
  // The types inferred afresh, the key all attributes.
  const std::string table = "name,kind,years\r\nJoe,cat,4\r\n\"Mr Bo, Jr\",\"\",-3\r\n";
  // A text column becomes as long as its longest value, not as long as it was declared: "Mr Bo,
  // Jr" has 9 characters, so name goes from VARCHAR(20) to VARCHAR(9), and kind becomes VARCHAR(3)
  // from "cat".
  EXPECT_EQ(shell.standardOutput,
            table + table +
                "CREATE TABLE copy ( name VARCHAR(9) , kind VARCHAR(3) , years INTEGER ) ;\n");
}

// Into the shell's own standard output, here a file, whether named as
// /dev/stdout or through a link of its own: the CSV comes between what the
// lines around it print, and the link stays.
TEST_F(ShellTest, ExportWritesIntoStandardOutputInOrderWithTheRest) {
  // /proc/self resolves in the process that opens the link, so within the shell it leads to the
  // shell's standard output, not the test's. This relies on Linux.
  std::filesystem::create_symlink("/proc/self/fd/1", directory / "out");
  for (const std::string target : {"/dev/stdout", "out"}) {
    std::vector<std::string> lines = kCatalog;
    lines.insert(lines.end(),
                 {".mode tsv", "SHOW owners ;", ".export owners " + target, "SHOW owners ;"});
    ProcessResult shell = run({}, joinLines(lines));
    EXPECT_EQ(shell.exitStatus, 0) << shell.standardError;
    const std::string shown = "owner\tpet\nO\"Neil\tJoe\n";
    // .export writes CSV whatever .mode says, hence commas and CRLF between two blocks of tabs. A
    // second opening of the file would begin at offset 0 and overwrite the first block, and output
    // still held in a buffer would land after the CSV.
    EXPECT_EQ(shell.standardOutput, shown + "owner,pet\r\n\"O\"\"Neil\",Joe\r\n" + shown) << target;
  }
  // Writing a new file and renaming it over the old one would leave a regular file where the link
  // was.
  EXPECT_EQ(std::filesystem::read_symlink(directory / "out"), "/proc/self/fd/1");
}

// .output and .once write into what is no regular file rather than replace
// it: here standard output itself, in order with what the shell prints there.
TEST_F(ShellTest, OutputAndOnceWriteIntoStandardOutputInOrderWithTheRest) {
  std::vector<std::string> lines = kCatalog;
  lines.insert(lines.end(), {".mode tsv", "SHOW owners ;", ".output /dev/stdout", "SHOW owners ;",
                             ".output", ".once /dev/stdout", "SHOW owners ;", "SHOW owners ;"});
  ProcessResult shell = run({}, joinLines(lines));
  EXPECT_EQ(shell.exitStatus, 0) << shell.standardError;
  const std::string shown = "owner\tpet\nO\"Neil\tJoe\n";
  // One block before the .output, one through it, one through the .once and one after the .once
  // has lapsed. A truncated or overwritten file would hold fewer than four.
  EXPECT_EQ(shell.standardOutput, shown + shown + shown + shown);
}

TEST_F(ShellTest, ImportRefusesMalformedCsvWholeWithTheLineNumber) {
  struct Case {
    std::string csv;
    std::string error;
  };
  const Case cases[] = {
      {"a,b\n1,2\n3\n", "data.csv: line 3: 1 field where the header has 2"},
      {"a,b\n1,2\n\n1,2\n", "data.csv: line 3: 1 field where the header has 2"},
      {"a,b\n\"1,2\n", "data.csv: line 2: unclosed quote"},
      {"a,b\n1,\"x\ny\"\n", "data.csv: line 2: a cell holds a line break"},
  };
  for (const Case& c : cases) {
    writeFile(directory / "data.csv", c.csv);
    // The .tables prints nothing only if no relation was made, even where well-formed rows came
    // before the bad one.
    ProcessResult shell = run({}, ".import data.csv data\n.tables\n");
    EXPECT_EQ(shell.exitStatus, 1) << c.csv;
    EXPECT_EQ(shell.standardOutput, "") << c.csv;
    // Two positions: "-:1:" is the line of the .import in the input, and the line after the file's
    // name is the one in the CSV.
    EXPECT_EQ(shell.standardError, "-:1: Error: " + c.error + "\n") << c.csv;
  }
}

TEST_F(ShellTest, ImportRenamesTheHeaderAndLeavesOutRepeatsSayingSoOnStandardError) {
  // The third and fifth rows repeat the first, the fifth once its quotes are taken off; the fourth
  // differs in its last field and stays. The blank lines at the end are passed over, unlike one
  // between rows.
  writeFile(directory / "flights.csv",
            "Flight No,Airport Name,2nd stop,SELECT,Flight No\r\n"
            "1,Oslo,,x,10\r\n"
            "2,\"Lima, PE\",Rome,y,20\r\n"
            "1,Oslo,,x,10\r\n"
            "1,Oslo,,x,11\r\n"
            "1,\"Oslo\",,x,10\r\n"
            "\r\n\r\n");
  ProcessResult shell =
      run({}, ".import flights.csv flights\n.schema flights\n.mode csv\nSHOW flights ;\n");
  EXPECT_EQ(shell.exitStatus, 0);
  // A blank becomes "_", a leading digit gets a "_" before it, a word of the language gets one
  // after it, and a name already taken gets a number: the second "Flight No" is Flight_No_2. The
  // lengths come from the values, 8 for "Lima, PE" and 4 for "Rome".
  EXPECT_EQ(shell.standardOutput,
            "CREATE TABLE flights ( Flight_No INTEGER , Airport_Name VARCHAR(8) , _2nd_stop "
            "VARCHAR(4) , SELECT_ VARCHAR(1) , Flight_No_2 INTEGER ) ;\n"
            "Flight_No,Airport_Name,_2nd_stop,SELECT_,Flight_No_2\r\n"
            "1,Oslo,,x,10\r\n2,\"Lima, PE\",Rome,y,20\r\n1,Oslo,,x,11\r\n");
  // These are notes, not errors: they name the CSV file instead of the input line and leave the
  // exit status at 0.
  EXPECT_EQ(shell.standardError,
            "flights.csv: column 1 \"Flight No\" renamed Flight_No\n"
            "flights.csv: column 2 \"Airport Name\" renamed Airport_Name\n"
            "flights.csv: column 3 \"2nd stop\" renamed _2nd_stop\n"
            "flights.csv: column 4 \"SELECT\" renamed SELECT_\n"
            "flights.csv: column 5 \"Flight No\" renamed Flight_No_2\n"
            "flights.csv: 2 repeated rows left out\n");
}

TEST_F(ShellTest, ImportTakesTheFormatFromTheOptionElseTheFilesName) {
  // Each text has the other format's separator inside a cell. Read in the wrong format, its header
  // would give one column and its row two fields, which .import refuses.
  const std::string tsv = "a\tb\n1\tx,y\n";
  const std::string csv = "a,b\n1,x\ty\n";
  struct Case {
    std::string file;
    std::string contents;
    std::string command;
  };
  // The names .tsv and .tab mean tabs and .csv means commas. An option decides for a name that
  // says neither, such as data.txt, and overrides one that does, as the last case shows.
  const Case cases[] = {
      {"data.tsv", tsv, ".import data.tsv t"},       {"data.tab", tsv, ".import data.tab t"},
      {"data.txt", tsv, ".import --tsv data.txt t"}, {"data.csv", csv, ".import data.csv t"},
      {"data.tsv", csv, ".import --csv data.tsv t"},
  };
  for (const Case& c : cases) {
    writeFile(directory / c.file, c.contents);
    ProcessResult shell = run({}, c.command + "\n.mode csv\nSHOW t ;\n");
    EXPECT_EQ(shell.standardError, "") << c.command;
    // The output is always csv, so "x,y" gains quotes for its comma, while a tab inside a cell
    // needs none.
    EXPECT_EQ(shell.standardOutput,
              c.contents == tsv ? "a,b\r\n1,\"x,y\"\r\n" : "a,b\r\n1,x\ty\r\n")
        << c.command;
  }
}

TEST_F(ShellTest, DumpLoadsIntoTheSqliteShellAsItIs) {
  std::vector<std::string> lines = kCatalog;
  lines.push_back(".dump");
  ProcessResult dump = run({}, joinLines(lines));
  // Stops here on failure, as loading an incomplete dump would only produce misleading errors from
  // SQLite.
  ASSERT_EQ(dump.exitStatus, 0) << dump.standardError;
  // The queries show the tuples and that years arrived as a number. The INSERT repeats the key Joe
  // with other values, so it can be refused only on account of the key, not as a repeated tuple.
  writeFile(directory / "load.sql", dump.standardOutput +
                                        "SELECT * FROM animals ORDER BY years;\n"
                                        "SELECT * FROM owners;\n"
                                        "SELECT typeof(years) FROM animals LIMIT 1;\n"
                                        "INSERT INTO animals VALUES ('Joe', 'dog', 1);\n");
  // The shell is there for the "<", and exec then puts sqlite3 in its place. The database in
  // memory leaves no file behind.
  ProcessResult sqlite =
      runProgram("/bin/sh", {"-c", "exec /usr/bin/sqlite3 :memory: < load.sql"}, directory.path());
  EXPECT_EQ(sqlite.standardOutput, "Mr Bo, Jr||-3\nJoe|cat|4\nO\"Neil|Joe\ninteger\n");
  // The key came along.
  EXPECT_NE(sqlite.standardError.find("UNIQUE constraint failed: animals.name"), std::string::npos)
      << sqlite.standardError;
}

// NULL, the empty text, the text NULL and REALs through every way out and
// back in: the output modes, .export and .import, .dump into SQLite.
const std::vector<std::string> kMissingValues = {
    "CREATE TABLE m ( t VARCHAR(4) , x REAL , n INTEGER ) ;",
    "INSERT INTO m VALUES FROM ( NULL , 1.50 , NULL ) ;",
    "INSERT INTO m VALUES FROM ( \"\" , NULL , 2 ) ;",
    "INSERT INTO m VALUES FROM ( \"NULL\" , -1e21 , 3 ) ;",
};

TEST_F(ShellTest, NullAndRealPrintInEveryModeAndComeBackThroughExportAndImport) {
  std::vector<std::string> lines = kMissingValues;
  lines.insert(lines.end(), {"SHOW m ;", ".mode tsv", "SHOW m ;", ".mode json", "SHOW m ;",
                             ".export m m.csv", ".import m.csv copy", ".schema copy", ".mode csv",
                             "SHOW copy ;", "SHOW SELECT ( t IS NULL OR x IS NULL ) copy ;"});
  ProcessResult shell = run({}, joinLines(lines));
  EXPECT_EQ(shell.exitStatus, 0) << shell.standardError;
  // How the three look-alikes stay apart in CSV: a missing value is an empty cell without quotes,
  // the empty text is \"\" in quotes, and the text NULL is the bare word. 1.50 is written as 1.5
  // and -1e21 as -1e+21.
  const std::string csv = "t,x,n\r\n,1.5,\r\n\"\",,2\r\nNULL,-1e+21,3\r\n";
  EXPECT_EQ(readFile(directory / "m.csv"), csv);
  // Table mode prints a missing value and the text NULL alike; tsv has \N for the first and json a
  // bare null. The last SHOW proves the difference after the import: it keeps the first two
  // tuples, whose t or x is missing, but not the third, whose t is the text NULL.
  EXPECT_EQ(
      shell.standardOutput,
      " t    | x      | n\n"
      "------+--------+------\n"
      " NULL |    1.5 | NULL\n"
      "      |   NULL |    2\n"
      " NULL | -1e+21 |    3\n"
      "(3 rows)\n"
      "t\tx\tn\n\\N\t1.5\t\\N\n\t\\N\t2\nNULL\t-1e+21\t3\n"
      "[\n  {\"t\": null, \"x\": 1.5, \"n\": null},\n  {\"t\": \"\", \"x\": null, \"n\": 2},\n"
      "  {\"t\": \"NULL\", \"x\": -1e+21, \"n\": 3}\n]\n"
      "CREATE TABLE copy ( t VARCHAR(4) , x REAL , n INTEGER ) ;\n" +
          csv + "t,x,n\r\n,1.5,\r\n\"\",,2\r\n");
}

TEST_F(ShellTest, DumpWritesNullAndRealsThatTheSqliteShellLoads) {
  std::vector<std::string> lines = kMissingValues;
  lines.push_back(".dump");
  ProcessResult dump = run({}, joinLines(lines));
  ASSERT_EQ(dump.exitStatus, 0) << dump.standardError;
  // SQLite's list output shows NULL as nothing, so quote() is used to tell NULL, the empty text
  // and 'NULL' apart. Ordering by rowid gives the tuples in the order in which they were loaded.
  writeFile(directory / "load.sql",
            dump.standardOutput +
                "SELECT quote(t), typeof(x), x, quote(n) FROM m ORDER BY rowid;\n"
                "INSERT INTO m VALUES (NULL, 1.5, NULL);\n");
  ProcessResult sqlite =
      runProgram("/bin/sh", {"-c", "exec /usr/bin/sqlite3 :memory: < load.sql"}, directory.path());
  // x is selected without quote(), so the second tuple has an empty field after its type null. The
  // spelling -1.0e+21 is SQLite's own.
  EXPECT_EQ(sqlite.standardOutput, "NULL|real|1.5|NULL\n''|null||2\n'NULL'|real|-1.0e+21|3\n");
  // UNIQUE over all attributes: SQLite takes two NULLs for distinct, so the
  // repeat of the first tuple loads.
  EXPECT_EQ(sqlite.standardError, "");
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
  // Run as a script named on the command line, so the warnings begin with dump.txt:6, the line of
  // the .dump, rather than with "-".
  writeScript("dump.txt", lines);
  ProcessResult dump = run({"dump.txt"});
  // Warnings do not count as errors, so a dump that SQLite will not fully load still ends with
  // status 0.
  EXPECT_EQ(dump.exitStatus, 0);
  // Each relation's tuples follow its CREATE TABLE, all within one transaction. Names are always
  // quoted and keep their case, INTEGER becomes BIGINT, and a relation without a key gets UNIQUE
  // over all its attributes.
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
