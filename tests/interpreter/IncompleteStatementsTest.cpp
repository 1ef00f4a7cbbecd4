// Statements that run out of tokens before their grammar is complete: each
// handler prints "Syntax error!" once and hands back what it has not
// consumed, often nothing; it never reads past the end of its list.
#include <gtest/gtest.h>

#include <string>

#include "interpreter/InterpreterFixture.h"
#include "interpreter/Parserv4.h"
#include "support/CapturedOutput.h"

namespace minidb {
namespace {

using IncompleteStatementsTest = InterpreterTest;

TEST_F(IncompleteStatementsTest, ThroughTheDispatcher) {
  const LineCase cases[] = {
      // Nothing after the keyword: the ";" is no keyword the handler wants,
      // or it is taken as the name and nothing is left.
      {"INSERT ;", kInsert + kSyntaxError + kArguments + ";\n"},
      {"INSERT INTO ;", kInsert + kSyntaxError + kArguments},
      {"CREATE ;", kCreate + kSyntaxError + kArguments + ";\n"},
      {"CREATE TABLE ;", kCreate + kSyntaxError + kArguments},
      {"UPDATE ;", kUpdate + kSyntaxError + kArguments},
      {"DELETE ;", kDelete + kSyntaxError + kArguments + ";\n"},
      {"DELETE FROM ;", kDelete + kSyntaxError + kArguments},
      {"INSERT INTO t ;", kInsert + kSyntaxError + kArguments + ";\n"},
      {"CREATE TABLE t ;", kCreate + kSyntaxError + kArguments + ";\n"},
      {"UPDATE t ;", kUpdate + kSyntaxError + kArguments + ";\n"},
      // A list with no closing ")": the scan takes the ";" and runs out.
      {"INSERT INTO t VALUES FROM ( a ;", kInsert + kSyntaxError + kArguments},
      {"CREATE TABLE t ( a INTEGER ;", kCreate + kSyntaxError + kArguments},
      {"CREATE TABLE t ( a INTEGER ) PRIMARY KEY ( a ;", kCreate + kSyntaxError + kArguments},
      {"UPDATE t SET ( a = 1 ;", kUpdate + kSyntaxError + kArguments},
      {"UPDATE t SET WHERE ( a 1 = ;", kUpdate + kSyntaxError + kArguments},
      {"DELETE FROM t WHERE ( a 1 = ;", kDelete + kSyntaxError + kArguments},
      // A "," or a missing value right before ")": the ")" is read as an item.
      {"INSERT INTO t VALUES FROM ( a , ) ;", kInsert + kSyntaxError + kArguments},
      {"CREATE TABLE t ( a INTEGER ) PRIMARY KEY ( a , ) ;", kCreate + kSyntaxError + kArguments},
      {"UPDATE t SET ( a = ) ;", kUpdate + kSyntaxError + kArguments},
      // In a column list the ")" becomes a name and the ";" its type, which
      // is no type: the statement stops there.
      {"CREATE TABLE t ( a INTEGER , ) ;", kCreate + kSyntaxError + kArguments + ";\n"},
      // A missing "=" is reported where it stands; running out is one more.
      {"UPDATE t SET ( a ;", kUpdate + kSyntaxError + kSyntaxError + kArguments},
      // A condition whose length is not a multiple of three steps over its ")".
      {"DELETE FROM t WHERE ( a 1 ) ;", kDelete + kSyntaxError + kArguments},
      {"DELETE FROM t WHERE ( a ) ;", kDelete + kSyntaxError + kArguments},
      {"UPDATE t SET WHERE ( a 1 = b ) ;", kUpdate + kSyntaxError + kArguments},
  };
  for (const LineCase& c : cases) EXPECT_EQ(runPastEcho(c.line), c.expected) << c.line;
}

std::string joined(const TokenList& tokens) {
  std::string text;
  for (const std::string& token : tokens) text += token + " ";
  return text;
}

// Handlers called with lists the dispatcher never hands over: empty, or
// without the closing ";".
TEST(IncompleteStatements, CalledDirectly) {
  const struct {
    const char* name;
    TokenList (*handler)(TokenList);
    TokenList tokens;
    std::string expected;
    TokenList returned;
  } cases[] = {
      {"insertCMD", insertCMD, {}, kSyntaxError, {}},
      {"insertCMD", insertCMD, {"INTO"}, kSyntaxError, {}},
      {"insertCMD", insertCMD, {"INTO", "t"}, kSyntaxError, {}},
      {"insertCMD", insertCMD, {"INTO", "t", "VALUES"}, kSyntaxError, {"VALUES"}},
      {"insertCMD", insertCMD, {"INTO", "t", "VALUES", "FROM"}, kSyntaxError, {}},
      {"insertCMD", insertCMD, {"INTO", "t", "VALUES", "FROM", "(", "a", ","}, kSyntaxError, {}},
      {"insertCMD", insertCMD, {"INTO", "t", "VALUES", "FROM", "RELATION", "x"}, kSyntaxError, {}},
      {"insertCMD",
       insertCMD,
       {"INTO", "t", "VALUES", "FROM", "(", "a", ")"},
       "Inserting: a into t.\n",
       {")"}},
      {"createCMD", createCMD, {}, kSyntaxError, {}},
      {"createCMD", createCMD, {"TABLE"}, kSyntaxError, {}},
      {"createCMD", createCMD, {"TABLE", "t"}, kSyntaxError, {}},
      {"createCMD", createCMD, {"TABLE", "t", "("}, kSyntaxError, {}},
      {"createCMD", createCMD, {"TABLE", "t", "(", "a"}, kSyntaxError, {}},
      {"createCMD", createCMD, {"TABLE", "t", "(", ")"}, kSyntaxError, {}},
      {"createCMD", createCMD, {"TABLE", "t", "(", ")", "PRIMARY", "KEY"}, kSyntaxError, {}},
      {"createCMD", createCMD, {"TABLE", "t", "(", ")", "PRIMARY"}, "", {"PRIMARY"}},
      {"createCMD", createCMD, {"TABLE", "t", "(", ")", "PRIMARY", "KEY", "(", ")"}, "", {")"}},
      {"updateCMD", updateCMD, {}, kSyntaxError, {}},
      {"updateCMD", updateCMD, {"t"}, kSyntaxError, {}},
      {"updateCMD", updateCMD, {"t", "SET"}, kSyntaxError, {}},
      {"updateCMD", updateCMD, {"t", "SET", "(", ")"}, kSyntaxError, {}},
      {"updateCMD", updateCMD, {"t", "SET", "(", "a"}, kSyntaxError, {}},
      {"updateCMD", updateCMD, {"t", "SET", "(", "a", "="}, kSyntaxError, {}},
      {"updateCMD", updateCMD, {"t", "SET", "WHERE"}, "", {"WHERE"}},
      {"updateCMD", updateCMD, {"t", "SET", "WHERE", "(", "a", "b"}, kSyntaxError, {}},
      {"deleteCMD", deleteCMD, {}, kSyntaxError, {}},
      {"deleteCMD", deleteCMD, {"FROM"}, kSyntaxError, {}},
      {"deleteCMD", deleteCMD, {"FROM", "t"}, kSyntaxError, {}},
      {"deleteCMD", deleteCMD, {"FROM", "t", "WHERE", "("}, kSyntaxError, {}},
      {"deleteCMD", deleteCMD, {"FROM", "t", "WHERE"}, "", {"WHERE"}},
      {"deleteCMD", deleteCMD, {"FROM", "t", "WHERE", "(", ")"}, "", {")"}},
  };
  for (const auto& c : cases) {
    testing::CapturedOutput output;
    EXPECT_EQ(c.handler(c.tokens), c.returned) << c.name << " " << joined(c.tokens);
    EXPECT_EQ(output.take(), c.expected) << c.name << " " << joined(c.tokens);
  }
}

}  // namespace
}  // namespace minidb
