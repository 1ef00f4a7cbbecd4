// SHOW, SAVE, CLOSE, OPEN and EXIT: their length and shape tests.
#include <gtest/gtest.h>

#include <string>

#include "interpreter/InterpreterFixture.h"
#include "interpreter/Parserv4.h"
#include "support/CapturedOutput.h"

namespace minidb {
namespace {

using SingleRelationCommandsTest = InterpreterTest;

// These commands print neither the command echo nor the list of returned tokens, so a well-formed
// SHOW, SAVE, CLOSE or OPEN leaves nothing after the token echo.
TEST_F(SingleRelationCommandsTest, ReportOnlyWhatIsTooLongOrMisshapen) {
  // The ";" counts as a token: "SHOW Dogs ;" has three and passes, a fourth is an error, and OPEN
  // already fails at three. EXIT wants its ";" directly after the keyword and ignores what follows
  // that.
  const LineCase cases[] = {
      {"SHOW Dogs ;", ""},
      {"SHOW ;", ""},
      {"SHOW Dogs animals ;", kSyntaxError},
      {"SHOW a b c d ;", kSyntaxError},
      {"SAVE Dogs ;", ""},
      {"SAVE Dogs animals ;", kSyntaxError},
      {"CLOSE Dogs ;", ""},
      {"CLOSE Dogs animals ;", kSyntaxError},
      {"OPEN ;", ""},
      {"OPEN Dogs ;", kSyntaxError},
      {"EXIT ;", "Passing command: EXIT\n"},
      {"EXIT Dogs ;", "ERROR: missing semicolon!\nPassing command: EXIT\n"},
      {"EXIT ; ; ;", "Passing command: EXIT\n"},
  };
  for (const LineCase& c : cases) EXPECT_EQ(runPastEcho(c.line), c.expected) << c.line;
}

// Direct calls reach lengths a full line does not give. openCMD accepts OPEN and a, two tokens,
// though "OPEN Dogs ;" fails: the length decides, not the semicolon.
TEST(SingleRelationCommands, CalledDirectlyReturnTheirListUnchanged) {
  const struct {
    const char* name;
    TokenList (*handler)(TokenList);
    TokenList tokens;
    std::string expected;
  } cases[] = {
      {"exitCMD", exitCMD, {"SHOW", ";"}, "Wrong function/syntax error!\nPassing command: SHOW\n"},
      {"exitCMD",
       exitCMD,
       {},
       "ERROR: missing semicolon!\nWrong function/syntax error!\nPassing command: \n"},
      {"exitCMD", exitCMD, {"EXIT"}, "ERROR: missing semicolon!\nPassing command: EXIT\n"},
      // Without a token after the keyword there is no relation to record.
      {"showCMD", showCMD, {}, kSyntaxError},
      {"saveCMD", saveCMD, {"SAVE"}, kSyntaxError},
      {"closeCMD", closeCMD, {"CLOSE", "a", "b", ";"}, kSyntaxError},
      {"openCMD", openCMD, {"OPEN", "a"}, ""},
  };
  for (const auto& c : cases) {
    testing::CapturedOutput output;
    // The handler runs inside this check, so the captured text can be taken only after it.
    EXPECT_EQ(c.handler(c.tokens), c.tokens) << c.name;
    EXPECT_EQ(output.take(), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace minidb
