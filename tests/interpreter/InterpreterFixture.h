// Running whole statement lines through the interpreter and reading what they
// printed: the fixture and the fixed texts that frame a handler's output.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/DBEngine.h"
#include "interpreter/Parserv4.h"
#include "support/CapturedOutput.h"

namespace minidb {

// A statement line and everything parse prints for it.
struct LineCase {
  std::string line;
  std::string expected;
};

// What the dispatcher prints once it has matched an argument-taking keyword,
// before the handler runs.
inline std::string commandEcho(const std::string& keyword) {
  return "\nPassing the following arguments to dbEngine: \nCommand: " + keyword + "\n";
}
inline const std::string kInsert = commandEcho("INSERT");
inline const std::string kCreate = commandEcho("CREATE");
inline const std::string kDelete = commandEcho("DELETE");
inline const std::string kUpdate = commandEcho("UPDATE");

// The head of the dispatcher's report on the tokens a handler returned; the
// tokens follow, one per line.
inline const std::string kArguments = "arguments: \nTokenList: \n";

inline const std::string kSyntaxError = "Syntax error!\n";

// One engine per test; std::cout is captured for the test's whole length.
class InterpreterTest : public ::testing::Test {
 protected:
  // Hands `line` to parse and returns what it printed.
  std::string run(const std::string& line) {
    parse(line, engine);
    return output.take();
  }

  testing::CapturedOutput output;
  DBEngine engine;
};

}  // namespace minidb
