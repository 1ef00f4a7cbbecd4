// Running whole statement lines through the interpreter and reading what they
// printed: the fixture and the fixed texts that frame a handler's output.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/DBEngine.h"
#include "interpreter/Parserv4.h"
#include "support/CapturedOutput.h"

namespace minidb {

// A statement line and everything parse prints for it after the token echo.
struct LineCase {
  std::string line;
  std::string expected;
};

// The echo that opens parse's output: "TokenList: ", then each
// whitespace-separated token of `line` followed by two blanks.
inline std::string tokenEcho(const std::string& line) {
  std::istringstream words(line);
  std::string echo = "TokenList: ";
  for (std::string token; words >> token;) echo += token + "  ";
  return echo;
}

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

  // Hands `line` to parse, checks that its output opens with the line's
  // token echo, and returns what follows the echo (all of it when the echo is
  // missing, so that the comparison fails too).
  std::string runPastEcho(const std::string& line) {
    const std::string printed = run(line);
    const std::string echo = tokenEcho(line);
    if (printed.compare(0, echo.size(), echo) != 0) {
      ADD_FAILURE() << "no token echo for \"" << line << "\" in \"" << printed << "\"";
      return printed;
    }
    return printed.substr(echo.size());
  }

  testing::CapturedOutput output;
  DBEngine engine;
};

}  // namespace minidb
