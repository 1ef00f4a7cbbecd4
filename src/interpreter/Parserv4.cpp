// Statement entry, tokenizer and dispatcher.
#include "interpreter/Parserv4.h"

#include <cstddef>
#include <iostream>
#include <iterator>
#include <string_view>
#include <utility>

#include "engine/CommandLog.h"
#include "grammar/Keywords.h"
#include "grammar/StatementGrammar.h"
#include "grammar/Tokens.h"

namespace minidb {

namespace {

constexpr const char* kTerminator = ";";
constexpr const char* kMissingSemicolon = "ERROR! missing semicolon ";
constexpr const char* kCommandEcho = "\nPassing the following arguments to dbEngine: \nCommand: ";

using Handler = TokenList (*)(TokenList);

struct StatementBranch {
  std::string_view keyword;
  Handler handler;
  // An argument-taking handler receives the statement without its keyword,
  // and its result is reported; a single-relation one receives it whole.
  bool takesArguments;
};

constexpr StatementBranch branch(StatementKind kind, Handler handler, bool takesArguments) {
  return {keywordOf(kind), handler, takesArguments};
}

// Tested in this order, each against the list as the earlier branches left it.
// Report mode has no DROP.
constexpr StatementBranch kStatements[] = {
    branch(StatementKind::kInsert, insertCMD, true),
    branch(StatementKind::kCreate, createCMD, true),
    branch(StatementKind::kDelete, deleteCMD, true),
    branch(StatementKind::kUpdate, updateCMD, true),
    branch(StatementKind::kShow, showCMD, false),
    branch(StatementKind::kExit, exitCMD, false),
    branch(StatementKind::kOpen, openCMD, false),
    branch(StatementKind::kSave, saveCMD, false),
    branch(StatementKind::kClose, closeCMD, false),
};

// Whether a statement whose first token is `token`, tested against
// kStatements[branch], would be tested again by a later branch.
bool laterBranchMatches(std::size_t branch, const std::string& token) {
  for (std::size_t later = branch + 1; later < std::size(kStatements); ++later) {
    if (token == kStatements[later].keyword) return true;
  }
  return false;
}

// tokens[first..], moved out when no later branch looks at them again, so
// that a long token is not copied on its way to the handler.
TokenList handOver(TokenList& tokens, std::size_t first, bool lookedAtAgain) {
  auto begin = tokens.begin() + static_cast<std::ptrdiff_t>(first);
  if (lookedAtAgain) return TokenList(begin, tokens.end());
  return TokenList(std::make_move_iterator(begin), std::make_move_iterator(tokens.end()));
}

}  // namespace

void parse(std::string line, DBEngine& engine) { parseReportingExit(std::move(line), engine); }

bool parseReportingExit(std::string line, DBEngine& engine) {
  storeCommands(engine, line);
  TokenList tokens = tokenize(std::move(line));
  bool isExit = isExitStatement(tokens);
  par_line(std::move(tokens));
  return isExit;
}

bool isExitStatement(const TokenList& tokens) { return readExit(tokens).exits; }

TokenList tokenize(std::string line) {
  TokenList tokens = splitTokens(line);
  std::cout << "TokenList: ";
  for (const std::string& token : tokens) std::cout << token << "  ";
  return tokens;
}

void par_line(TokenList tokens) {
  // A line without tokens has no terminator either.
  if (tokens.empty() || tokens.back() != kTerminator) {
    std::cout << kMissingSemicolon << std::endl;
    return;
  }
  // The dispatcher's list is tokens[first..]; it never runs empty, since a
  // keyword is dropped only from its front and the last token is ";".
  std::size_t first = 0;
  for (std::size_t branch = 0; branch < std::size(kStatements); ++branch) {
    const StatementBranch& statement = kStatements[branch];
    if (tokens[first] != statement.keyword) continue;
    if (!statement.takesArguments) {
      // The keywords differ, so no later branch matches the same first token.
      statement.handler(handOver(tokens, first, false));
      return;
    }
    std::cout << kCommandEcho << tokens[first] << std::endl;
    ++first;
    bool lookedAtAgain = laterBranchMatches(branch, tokens[first]);
    TokenList arguments = statement.handler(handOver(tokens, first, lookedAtAgain));
    std::cout << "arguments: " << std::endl;
    displayTokenList(std::move(arguments));
    if (!lookedAtAgain) return;
  }
}

void displayTokenList(TokenList tokens) {
  std::cout << "TokenList: " << std::endl;
  for (const std::string& token : tokens) std::cout << token << std::endl;
}

}  // namespace minidb
