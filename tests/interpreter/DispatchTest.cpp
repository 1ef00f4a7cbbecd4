// Statement entry: the token echo, the terminator test, dispatch by keyword,
// the argument report, and the command log.
#include <gtest/gtest.h>

#include <string>

#include "grammar/Tokens.h"
#include "interpreter/InterpreterFixture.h"
#include "interpreter/Parserv4.h"
#include "support/CapturedOutput.h"
#include "support/TemporaryDirectory.h"

namespace minidb {
namespace {

using DispatchTest = InterpreterTest;

// A ";" glued to a word is no terminator: EXIT; is one token and is refused. Later keyword tests
// look at whatever the branch before them left. In DELETE UPDATE ; the first branch hands back
// UPDATE and ";", then UPDATE matches and fails, and its own argument report is empty because ";"
// is gone by then.
TEST_F(DispatchTest, EchoesTokensAndDispatchesByTheFirstKeyword) {
  const LineCase cases[] = {
      {";", ""},
      {"SHOW Dogs", "ERROR! missing semicolon \n"},
      {"EXIT;", "ERROR! missing semicolon \n"},
      {"", "ERROR! missing semicolon \n"},
      {" \t \r ", "ERROR! missing semicolon \n"},
      // Keywords are whole, upper-case tokens; anything else is ignored.
      {"show Dogs ;", ""},
      {"SELECT * FROM t ;", ""},
      {"SHOWDogs ;", ""},
      {"\tSHOW \t\t Dogs  ;\t", ""},
      {"EXIT ; ", "Passing command: EXIT\n"},
      // After an argument-taking branch the later tests see the next token.
      {"INSERT SHOW ;", kInsert + kSyntaxError + kArguments + "SHOW\n;\n"},
      {"INSERT SHOW a b ;", kInsert + kSyntaxError + kArguments + "SHOW\na\nb\n;\n" + kSyntaxError},
      {"INSERT EXIT ;", kInsert + kSyntaxError + kArguments + "EXIT\n;\nPassing command: EXIT\n"},
      {"DELETE UPDATE ;",
       kDelete + kSyntaxError + kArguments + "UPDATE\n;\n" + kUpdate + kSyntaxError + kArguments},
      // Earlier tests are not repeated.
      {"CREATE INSERT ;", kCreate + kSyntaxError + kArguments + "INSERT\n;\n"},
      {"SHOW INSERT ;", ""},
  };
  for (const LineCase& c : cases) EXPECT_EQ(runPastEcho(c.line), c.expected) << c.line;
}

// The three calls share one engine and one capture, so their output runs together until take().
// The token echo has no line end and SHOW Dogs ; prints nothing after it, which puts the echo of
// EXIT on the same line. INSERT drops the commas from its values and leaves ")" and ";" for the
// report.
TEST_F(DispatchTest, TheDriversThreeLines) {
  parse("INSERT INTO animals VALUES FROM  ( Joe , cat , 4 ) ;", engine);
  parse("SHOW Dogs ;", engine);
  parse("EXIT ; ", engine);
  EXPECT_EQ(output.take(),
            "TokenList: INSERT  INTO  animals  VALUES  FROM  (  Joe  ,  cat  ,  4  )  ;  \n"
            "Passing the following arguments to dbEngine: \n"
            "Command: INSERT\n"
            "Inserting: Joe cat 4 into animals.\n"
            "arguments: \n"
            "TokenList: \n"
            ")\n"
            ";\n"
            "TokenList: SHOW  Dogs  ;  TokenList: EXIT  ;  Passing command: EXIT\n");
}

TEST_F(DispatchTest, LogsEveryLineUnchangedBeforeAnythingElse) {
  const char* const lines[] = {
      "INSERT INTO t VALUES FROM ( a ) ;", ";", "SHOW Dogs", "", "nothing here ;", "EXIT ; "};
  for (const char* line : lines) run(line);
  // The engine's log is read back from savefile.txt in the working directory, hence the switch to
  // a temporary one before save(). workingDirectory is declared second and so destroyed first,
  // while the directory it was given still exists.
  testing::TemporaryDirectory directory;
  testing::WorkingDirectory workingDirectory(directory.path());
  ASSERT_TRUE(engine.save());
  EXPECT_EQ(testing::readFile(directory / "savefile.txt"),
            "INSERT INTO t VALUES FROM ( a ) ;\n;\nSHOW Dogs\n\nnothing here ;\nEXIT ; \n");
}

TEST(Tokenizer, SplitsAtEveryKindOfWhitespaceOnly) {
  const struct {
    std::string line;
    TokenList tokens;
  } cases[] = {
      {"", {}},
      {" \t\n\v\f\r", {}},
      {"a", {"a"}},
      {" a\tb\nc\vd\fe\rf ", {"a", "b", "c", "d", "e", "f"}},
      {"INSERT INTO animals VALUES FROM  ( Joe , cat , 4 ) ;",
       {"INSERT", "INTO", "animals", "VALUES", "FROM", "(", "Joe", ",", "cat", ",", "4", ")", ";"}},
      // No splitting at punctuation, no quoting.
      {"(Joe, \"big cat\");", {"(Joe,", "\"big", "cat\");"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(splitTokens(c.line), c.tokens) << c.line;
    // tokenize echoes as it splits; a capture per round keeps that text out of the test's own
    // output.
    testing::CapturedOutput output;
    EXPECT_EQ(tokenize(c.line), c.tokens) << c.line;
  }
}

// take() also empties the capture: the second one returns only the echo of the empty line.
TEST(Tokenizer, EchoesEachTokenWithTwoBlanksAndNoLineEnd) {
  testing::CapturedOutput output;
  tokenize("  EXIT\t; ");
  EXPECT_EQ(output.take(), "TokenList: EXIT  ;  ");
  tokenize("");
  EXPECT_EQ(output.take(), "TokenList: ");
}

TEST(DisplayTokenList, PrintsAHeadingThenOneTokenPerLine) {
  testing::CapturedOutput output;
  displayTokenList({});
  EXPECT_EQ(output.take(), "TokenList: \n");
  // The list is printed as given, not split again: "a b" keeps its blank and stays on one line.
  displayTokenList({")", ";", "a b"});
  EXPECT_EQ(output.take(), "TokenList: \n)\n;\na b\n");
}

// par_line is called directly, so no echo precedes the error. An empty list has no token to
// compare with ";", so it must be caught before one is looked at.
TEST(Dispatcher, ReportsAnEmptyListLikeAMissingTerminator) {
  testing::CapturedOutput output;
  par_line({});
  EXPECT_EQ(output.take(), "ERROR! missing semicolon \n");
}

}  // namespace
}  // namespace minidb
