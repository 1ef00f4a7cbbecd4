// Statement entry, tokenizer and dispatcher.
#include "interpreter/Parserv4.h"

#include <cstddef>
#include <iostream>
#include <utility>

#include "engine/DBEngine.h"

namespace minidb {

namespace {

constexpr const char* kTerminator = ";";
constexpr const char* kMissingSemicolon = "ERROR! missing semicolon ";
constexpr const char* kCommandEcho = "\nPassing the following arguments to dbEngine: \nCommand: ";

using Handler = TokenList (*)(TokenList);

struct Statement {
  const char* keyword;
  Handler handler;
  // An argument-taking handler receives the statement without its keyword,
  // and its result is reported; a single-relation one receives it whole.
  bool takesArguments;
};

// Tested in this order, each against the list as the earlier branches left it.
constexpr Statement kStatements[] = {
    {"INSERT", insertCMD, true}, {"CREATE", createCMD, true}, {"DELETE", deleteCMD, true},
    {"UPDATE", updateCMD, true}, {"SHOW", showCMD, false},    {"EXIT", exitCMD, false},
    {"OPEN", openCMD, false},    {"SAVE", saveCMD, false},    {"CLOSE", closeCMD, false},
};

bool isWhitespace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

void parse(std::string line, DBEngine& engine) {
  engine.storeCommands(line);
  par_line(tokenize(std::move(line)));
}

TokenList splitTokens(const std::string& line) {
  TokenList tokens;
  std::size_t position = 0;
  while (position < line.size()) {
    while (position < line.size() && isWhitespace(line[position])) ++position;
    std::size_t start = position;
    while (position < line.size() && !isWhitespace(line[position])) ++position;
    if (position > start) tokens.emplace_back(line, start, position - start);
  }
  return tokens;
}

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
  for (const Statement& statement : kStatements) {
    if (tokens[first] != statement.keyword) continue;
    if (!statement.takesArguments) {
      statement.handler(
          TokenList(tokens.begin() + static_cast<std::ptrdiff_t>(first), tokens.end()));
      continue;
    }
    std::cout << kCommandEcho << tokens[first] << std::endl;
    ++first;
    TokenList arguments = statement.handler(
        TokenList(tokens.begin() + static_cast<std::ptrdiff_t>(first), tokens.end()));
    std::cout << "arguments: " << std::endl;
    displayTokenList(std::move(arguments));
  }
}

void displayTokenList(TokenList tokens) {
  std::cout << "TokenList: " << std::endl;
  for (const std::string& token : tokens) std::cout << token << std::endl;
}

}  // namespace minidb
