// DELETE FROM: the relation and the optional condition.
#include <gtest/gtest.h>

#include "interpreter/InterpreterFixture.h"

namespace minidb {
namespace {

using DeleteCommandTest = InterpreterTest;

// The text expected after kArguments is what DELETE leaves unread, one token per line. The
// condition stops before its closing parenthesis, so WHERE ( a 1 = ) b ; leaves ")", "b" and ";".
// A WHERE without "(" is left whole, and without FROM only DELETE itself is taken.
TEST_F(DeleteCommandTest, ReadsTheRelationAndConditionOrRejectsAMissingFrom) {
  const LineCase cases[] = {
      {"DELETE FROM animals WHERE ( name Joe = ) ;", kDelete + kArguments + ")\n;\n"},
      {"DELETE FROM animals ;", kDelete + kArguments + ";\n"},
      {"DELETE FROM t WHERE ( a 1 = b 2 = ) ;", kDelete + kArguments + ")\n;\n"},
      {"DELETE FROM t WHERE ( ) ;", kDelete + kArguments + ")\n;\n"},
      {"DELETE FROM t WHERE ( a 1 = ) b ;", kDelete + kArguments + ")\nb\n;\n"},
      // No condition clause: the rest is handed back silently.
      {"DELETE FROM animals name = Joe ;", kDelete + kArguments + "name\n=\nJoe\n;\n"},
      {"DELETE FROM t WHERE a ;", kDelete + kArguments + "WHERE\na\n;\n"},
      {"DELETE animals ;", kDelete + kSyntaxError + kArguments + "animals\n;\n"},
      {"DELETE from animals ;", kDelete + kSyntaxError + kArguments + "from\nanimals\n;\n"},
  };
  // EXPECT_EQ lets the remaining rows run after a mismatch, and c.line names the row that failed.
  for (const LineCase& c : cases) EXPECT_EQ(runPastEcho(c.line), c.expected) << c.line;
}

}  // namespace
}  // namespace minidb
