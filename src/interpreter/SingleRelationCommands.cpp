// SHOW, SAVE, CLOSE, OPEN and EXIT. They only check the statement's shape and
// report; none of them reaches the engine, and EXIT does not stop anything.
#include <cstddef>
#include <iostream>
#include <utility>

#include "interpreter/ParseRecords.h"
#include "interpreter/Parserv4.h"
#include "interpreter/SyntaxError.h"

namespace minidb {

namespace {

constexpr const char* kExitMissingSemicolon = "ERROR: missing semicolon!";
constexpr const char* kWrongFunction = "Wrong function/syntax error!";
constexpr const char* kPassingCommand = "Passing command: ";

// keyword name ; - a longer statement is reported but still recorded. The
// relation is the token after the keyword, the ";" itself in «SHOW ;».
TokenList relationStatement(TokenList tokens, std::size_t mostTokens) {
  if (tokens.size() > mostTokens || tokens.size() < 2) reportSyntaxError();
  PRelation relation;
  if (tokens.size() >= 2) relation.setPRelation(tokens[1]);
  return tokens;
}

}  // namespace

TokenList showCMD(TokenList tokens) { return relationStatement(std::move(tokens), 3); }

TokenList saveCMD(TokenList tokens) { return relationStatement(std::move(tokens), 3); }

TokenList closeCMD(TokenList tokens) { return relationStatement(std::move(tokens), 3); }

TokenList openCMD(TokenList tokens) { return relationStatement(std::move(tokens), 2); }

TokenList exitCMD(TokenList tokens) {
  if (tokens.size() < 2 || tokens[1] != ";") std::cout << kExitMissingSemicolon << std::endl;
  if (tokens.empty() || tokens[0] != "EXIT") std::cout << kWrongFunction << std::endl;
  std::cout << kPassingCommand << (tokens.empty() ? "" : tokens[0]) << std::endl;
  return tokens;
}

}  // namespace minidb
