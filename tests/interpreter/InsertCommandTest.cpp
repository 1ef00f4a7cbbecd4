// INSERT INTO: the literal-tuple and relation-expression forms and their
// syntax errors.
#include <gtest/gtest.h>

#include "interpreter/InterpreterFixture.h"

namespace minidb {
namespace {

using InsertCommandTest = InterpreterTest;

// Each expected text follows the order of printing: the command echo, the handler's own message,
// then kArguments with the tokens insertCMD returned. After a literal tuple the closing ")" is
// still in the returned list, so the report starts with ")". After a RELATION expression it starts
// with ";".
TEST_F(InsertCommandTest, ReportsTheInsertionOrTheSyntaxError) {
  // Tokens are split at whitespace only, so "(Joe" is not the "(" that opens a tuple and the line
  // gives two errors, while a misspelled INTO gives one and stays at the head of the rest.
  // Relation tokens are joined without blanks, r1 x r2 becoming r1xr2, and an empty expression
  // leaves two blanks before "into".
  const LineCase cases[] = {
      {"INSERT INTO animals VALUES FROM  ( Joe , cat , 4 ) ;",
       kInsert + "Inserting: Joe cat 4 into animals.\n" + kArguments + ")\n;\n"},
      {"INSERT INTO t VALUES FROM ( a b ) ;",
       kInsert + "Inserting: a b into t.\n" + kArguments + ")\n;\n"},
      {"INSERT INTO t VALUES FROM ( ) ;", kInsert + "Inserting: into t.\n" + kArguments + ")\n;\n"},
      // Only one "," is a separator; the next is a value.
      {"INSERT INTO t VALUES FROM ( a , , b ) ;",
       kInsert + "Inserting: a , b into t.\n" + kArguments + ")\n;\n"},
      {"INSERT INTO t VALUES FROM ( , a ) ;",
       kInsert + "Inserting: a into t.\n" + kArguments + ")\n;\n"},
      {"INSERT INTO t VALUES FROM ( \"Joe\" ) ;",
       kInsert + "Inserting: \"Joe\" into t.\n" + kArguments + ")\n;\n"},
      // Whatever follows the closing ")" is handed back.
      {"INSERT INTO t VALUES FROM ( a ) more ;",
       kInsert + "Inserting: a into t.\n" + kArguments + ")\nmore\n;\n"},
      {"INSERT INTO t VALUES FROM RELATION r1 x r2 ;",
       kInsert + "Inserting: r1xr2 into t.\n" + kArguments + ";\n"},
      {"INSERT INTO t VALUES FROM RELATION ;",
       kInsert + "Inserting:  into t.\n" + kArguments + ";\n"},
      {"INSERT INTO t VALUES FROM RELATION a ; b ;",
       kInsert + "Inserting: a into t.\n" + kArguments + ";\nb\n;\n"},
      {"INSERT INTO t VALUES FROM (Joe , cat) ;",
       kInsert + kSyntaxError + kSyntaxError + kArguments + "(Joe\n,\ncat)\n;\n"},
      {"INSERT INTO t VALUES FROM a ;",
       kInsert + kSyntaxError + kSyntaxError + kArguments + "a\n;\n"},
      {"INSERT into t VALUES FROM ( a ) ;",
       kInsert + kSyntaxError + kArguments + "into\nt\nVALUES\nFROM\n(\na\n)\n;\n"},
      {"INSERT INTO t VALUES ( a ) ;",
       kInsert + kSyntaxError + kArguments + "VALUES\n(\na\n)\n;\n"},
      {"INSERT INTO t Values FROM ( a ) ;",
       kInsert + kSyntaxError + kArguments + "Values\nFROM\n(\na\n)\n;\n"},
  };
  // All cases share the fixture's one engine and run in table order; a mismatch is reported with
  // its line and the loop goes on.
  for (const LineCase& c : cases) EXPECT_EQ(runPastEcho(c.line), c.expected) << c.line;
}

}  // namespace
}  // namespace minidb
