// A libFuzzer target for the whole interpreter: every line of the input goes
// through parse with one engine, whose command log is then saved.
//
// Each line is also read strictly, as execute mode reads it. The two
// readings must agree: a line of one of report mode's nine statements that
// the strict reading accepts, written as report mode reads statements, is
// one that report mode reports without "Syntax error!". Written as report
// mode reads them means: each word between blanks is one token of execute
// mode (so no punctuation touches a word, no comment, no quoted value holds
// a blank), and a type is written VARCHAR(n), as one word (execute mode also
// takes VARCHAR ( n ), which report mode never did). OPEN r ; and a SHOW of
// an expression are the exceptions: report mode knows OPEN ; and SHOW r ;
// only. A line that breaks this aborts the run.
//
// The save file goes to the process's scratch directory (ScratchDirectory.h).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ScratchDirectory.h"
#include "engine/DBEngine.h"
#include "grammar/Keywords.h"
#include "grammar/Statement.h"
#include "grammar/TokenCursor.h"
#include "grammar/Tokens.h"
#include "interpreter/Parserv4.h"

namespace {

// Whether report mode has the statement that the strict reading made of a
// line: one of its nine kinds, in a form it knows.
bool reportModeHas(const minidb::Statement& statement) {
  if (const auto* show = std::get_if<minidb::ShowStatement>(&statement)) {
    return show->expression.size() == 1;
  }
  if (const auto* file = std::get_if<minidb::FileStatement>(&statement)) {
    return file->kind != minidb::FileStatement::Kind::kOpen;
  }
  return std::holds_alternative<minidb::CreateStatement>(statement) ||
         std::holds_alternative<minidb::InsertValuesStatement>(statement) ||
         std::holds_alternative<minidb::InsertRelationStatement>(statement) ||
         std::holds_alternative<minidb::UpdateStatement>(statement) ||
         std::holds_alternative<minidb::DeleteStatement>(statement) ||
         std::holds_alternative<minidb::ExitStatement>(statement);
}

// Whether `word`, a word of a line between blanks, is one token of execute
// mode, or a type written as one word.
bool isOneToken(const std::string& word) {
  std::vector<minidb::Token> tokens;
  std::string error;
  if (!minidb::readTokens(word, tokens, error)) return false;
  auto is = [&tokens](std::size_t i, std::string_view text) {
    return !tokens[i].quoted && tokens[i].text == text;
  };
  if (tokens.empty() || !is(0, minidb::keyword::kVarchar)) return tokens.size() == 1;
  // VARCHAR(n) or VARCHAR(), and never VARCHAR alone.
  return tokens.size() >= 3 && is(1, "(") && is(tokens.size() - 1, ")") &&
         (tokens.size() == 3 ||
          (tokens.size() == 4 && !tokens[2].quoted && !minidb::isMark(tokens[2].text)));
}

// Whether the strict reading accepts `line` as a statement that report mode
// has, written as report mode reads statements.
bool bothReadingsApply(const std::string& line) {
  minidb::Statement statement;
  std::string error;
  if (!minidb::readStatement(line, statement, error) || !reportModeHas(statement)) return false;
  for (const std::string& word : minidb::splitTokens(line)) {
    if (!isOneToken(word)) return false;
  }
  return true;
}

// Whether the report of `line` has the message "Syntax error!" on a line of
// its own. The report opens with the echo of the tokens, without a line end,
// and prints tokens later, each on a line of its own or after a label; a
// token holds no blank, so only the message makes up such a line.
bool reportsASyntaxError(const std::string& line, const std::string& report) {
  std::size_t echo = std::string_view("TokenList: ").size();
  for (const std::string& token : minidb::splitTokens(line)) echo += token.size() + 2;
  std::string_view rest(report);
  rest.remove_prefix(std::min(echo, rest.size()));
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    if (rest.substr(0, end) == "Syntax error!") return true;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return false;
}

void checkReadingsAgree(const std::string& line, const std::string& report) {
  if (!reportsASyntaxError(line, report) || !bothReadingsApply(line)) return;
  std::fprintf(stderr, "minidb interpreter fuzzer: execute mode reads, report mode refuses: %s\n",
               line.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static minidb::fuzz::ScratchDirectory scratch;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  minidb::DBEngine engine;
  // The report of each line, caught to be checked.
  std::ostringstream report;
  std::streambuf* standardOutput = std::cout.rdbuf(report.rdbuf());
  // Every piece between line feeds is a line, the last one too, so an empty
  // input is one empty line.
  for (;;) {
    std::size_t end = input.find('\n');
    std::string line(input.substr(0, end));
    report.str("");
    minidb::parse(line, engine);
    checkReadingsAgree(line, report.str());
    if (end == std::string_view::npos) break;
    input.remove_prefix(end + 1);
  }
  std::cout.rdbuf(standardOutput);
  static const std::string saveFile = scratch.file("savefile.txt");
  int error = 0;
  engine.saveLog(saveFile, error);
  return 0;
}
