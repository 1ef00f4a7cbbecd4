// UPDATE: the optional assignment list with its per-place errors, and the
// optional condition.
#include <gtest/gtest.h>

#include "interpreter/InterpreterFixture.h"

namespace minidb {
namespace {

using UpdateCommandTest = InterpreterTest;

TEST_F(UpdateCommandTest, ReadsAssignmentsAndConditionOrReportsEachMissingEquals) {
  const LineCase cases[] = {
      {"UPDATE animals SET ( kind = dog , years = 5 ) WHERE ( name Joe = ) ;",
       kUpdate + kArguments + ")\n;\n"},
      {"UPDATE t SET ( a = 1 b = 2 ) ;", kUpdate + kArguments + ";\n"},
      {"UPDATE t SET ( a = 1 , ) ;", kUpdate + kArguments + ";\n"},
      {"UPDATE t SET ( ) ;", kUpdate + kArguments + ";\n"},
      {"UPDATE t SET ;", kUpdate + kArguments + ";\n"},
      // Once for a (followed by 1), once for 1 (followed by ")").
      {"UPDATE t SET ( a 1 ) ;", kUpdate + kSyntaxError + kSyntaxError + kArguments + ";\n"},
      {"UPDATE t SET ( a = 1 b , c = 3 ) ;", kUpdate + kSyntaxError + kArguments + ";\n"},
      {"UPDATE t SET WHERE ( a 1 = ) ;", kUpdate + kArguments + ")\n;\n"},
      {"UPDATE t SET ( a = 1 ) WHERE ( a 1 = b 2 = ) ;", kUpdate + kArguments + ")\n;\n"},
      {"UPDATE t SET WHERE ( ) ;", kUpdate + kArguments + ")\n;\n"},
      // Neither a list nor a condition: the rest is handed back silently.
      {"UPDATE t SET a = 1 ;", kUpdate + kArguments + "a\n=\n1\n;\n"},
      {"UPDATE t SET WHERE a ;", kUpdate + kArguments + "WHERE\na\n;\n"},
      {"UPDATE t SET ( a = 1 ) where ( a 1 = ) ;",
       kUpdate + kArguments + "where\n(\na\n1\n=\n)\n;\n"},
      {"UPDATE t WHERE ( a 1 = ) ;",
       kUpdate + kSyntaxError + kArguments + "WHERE\n(\na\n1\n=\n)\n;\n"},
      {"UPDATE t set ( a = 1 ) ;", kUpdate + kSyntaxError + kArguments + "set\n(\na\n=\n1\n)\n;\n"},
  };
  for (const LineCase& c : cases) EXPECT_EQ(runPastEcho(c.line), c.expected) << c.line;
}

}  // namespace
}  // namespace minidb
