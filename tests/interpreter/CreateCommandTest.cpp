// CREATE TABLE: columns, types, the optional primary key, and the two places
// where the statement's shape is required.
#include <gtest/gtest.h>

#include "interpreter/InterpreterFixture.h"

namespace minidb {
namespace {

using CreateCommandTest = InterpreterTest;

TEST_F(CreateCommandTest, ReadsColumnsAndKeysOrStopsAtTheFirstMisfit) {
  const LineCase cases[] = {
      {"CREATE TABLE animals ( name VARCHAR(20) , kind VARCHAR(8) , years INTEGER ) PRIMARY KEY "
       "( name , kind ) ;",
       kCreate + kArguments + ")\n;\n"},
      {"CREATE TABLE t ( a INTEGER b INTEGER ) ;", kCreate + kArguments + ";\n"},
      {"CREATE TABLE t ( ) ;", kCreate + kArguments + ";\n"},
      {"CREATE TABLE t ( , a INTEGER ) ;", kCreate + kArguments + ";\n"},
      {"CREATE TABLE t ( a INTEGER(4) ) ;", kCreate + kArguments + ";\n"},
      // A primary-key clause needs "PRIMARY" "KEY" "(", or it is no clause.
      {"CREATE TABLE t ( a VARCHAR(20) ) PRIMARY KEY a ;", kCreate + kArguments + "a\n;\n"},
      {"CREATE TABLE t ( a INTEGER ) KEY ( a ) ;", kCreate + kArguments + "KEY\n(\na\n)\n;\n"},
      {"CREATE TABLE t ( a INTEGER ) PRIMARY KEY ( ) ;", kCreate + kArguments + ")\n;\n"},
      {"CREATE TABLE t ( a INTEGER ) PRIMARY KEY ( a b ) extra ;",
       kCreate + kArguments + ")\nextra\n;\n"},
      {"CREATE t ( a INTEGER ) ;",
       kCreate + kSyntaxError + kArguments + "t\n(\na\nINTEGER\n)\n;\n"},
      {"CREATE table t ( a INTEGER ) ;",
       kCreate + kSyntaxError + kArguments + "table\nt\n(\na\nINTEGER\n)\n;\n"},
      {"CREATE TABLE t a INTEGER ;", kCreate + kSyntaxError + kArguments + "a\nINTEGER\n;\n"},
  };
  for (const LineCase& c : cases) EXPECT_EQ(runPastEcho(c.line), c.expected) << c.line;
}

// Every type token is tried as the one column of «CREATE TABLE t ( a TYPE ) ;».
// An accepted type leaves ";" alone; a rejected one is reported once and
// handed back with the tokens after it.
TEST_F(CreateCommandTest, AcceptsIntegerAndSizedTypesWhoseSizeFitsAnInt) {
  const char* const accepted[] = {
      "INTEGER",     "VARCHAR(20)",         "VARCHAR(20x)",         "VARCHAR(007)", "VARCHAR(+5)",
      "VARCHAR(-5)", "VARCHAR(2147483647)", "VARCHAR(-2147483648)", "CHAR(1)x",     "VARCHAR(4)(5)",
      "(3)",
  };
  const char* const rejected[] = {
      "integer",
      "VARCHAR",
      "VARCHAR(20",
      "VARCHAR)20(",
      "V)AR(3)",
      "VARCHAR()",
      "VARCHAR(x)",
      "VARCHAR(+)",
      "VARCHAR(-)",
      "VARCHAR(+-5)",
      "VARCHAR(--5)",
      "VARCHAR(x20)",
      "VARCHAR(2147483648)",
      "VARCHAR(-2147483649)",
      "VARCHAR(99999999999999999999)",
      "(",
      ")",
  };
  for (const char* type : accepted) {
    std::string line = std::string("CREATE TABLE t ( a ") + type + " ) ;";
    EXPECT_EQ(runPastEcho(line), kCreate + kArguments + ";\n") << line;
  }
  for (const char* type : rejected) {
    std::string line = std::string("CREATE TABLE t ( a ") + type + " ) ;";
    EXPECT_EQ(runPastEcho(line), kCreate + kSyntaxError + kArguments + type + "\n)\n;\n") << line;
  }
}

}  // namespace
}  // namespace minidb
