// Splitting an input into statements and shell commands: where each begins
// and ends, and what the reader then makes of it.
#include "grammar/StatementSplitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grammar/Statement.h"

namespace minidb {
namespace {

// Each piece of `lines` as "LINE: TEXT" (a line break in it as "\n"), a
// command marked as one, a statement the reader refuses with its error, and
// the end of the input when a statement is left unfinished.
std::vector<std::string> split(const std::vector<std::string>& lines) {
  StatementSplitter splitter;
  std::vector<InputPiece> pieces;
  std::vector<std::string> shown;
  long number = 0;
  for (const std::string& line : lines) {
    splitter.addLine(line, ++number, pieces);
    for (const InputPiece& piece : pieces) {
      std::string text;
      for (char c : piece.text) text += c == '\n' ? std::string("\\n") : std::string(1, c);
      std::string entry = std::to_string(piece.line) + ": " + text;
      if (piece.kind == InputPiece::Kind::kCommand) {
        entry += " (command)";
      } else {
        Statement statement;
        std::string error;
        if (!readStatement(piece.text, statement, error)) entry += " -> " + error;
      }
      shown.push_back(entry);
    }
  }
  long start = 0;
  if (!splitter.finish(start)) {
    shown.push_back(std::to_string(start) + ": " + std::string(kUnfinishedStatement));
  }
  EXPECT_FALSE(splitter.inStatement());
  return shown;
}

TEST(StatementSplitter, SplitsLinesIntoStatementsAndCommands) {
  const struct {
    std::vector<std::string> lines;
    std::vector<std::string> pieces;
  } cases[] = {
      // Several to a line, one over several lines.
      {{"SHOW a ; SHOW b;SHOW c ;"}, {"1: SHOW a ;", "1: SHOW b;", "1: SHOW c ;"}},
      {{"INSERT INTO t", "  VALUES FROM (1,", "", "2) ; SHOW t ;"},
       {"1: INSERT INTO t\\n  VALUES FROM (1,\\n\\n2) ;", "4: SHOW t ;"}},
      // Punctuation touching words and quotes; ";" inside quotes.
      {{"INSERT INTO t VALUES FROM (\"a ; b\",\"\"\";\"\"\");SHOW t;"},
       {"1: INSERT INTO t VALUES FROM (\"a ; b\",\"\"\";\"\"\");", "1: SHOW t;"}},
      {{"INSERT INTO t VALUES FROM ( O\"Brien ; SHOW t ;"},
       {"1: INSERT INTO t VALUES FROM ( O\"Brien ; -> expected \")\" at token 8, found \";\"",
        "1: SHOW t ;"}},
      // Comments anywhere, and a value beginning with -- in quotes.
      {{"-- SHOW a ;", "SHOW -- b ; \"c", "  t ; -- d", "  -- e"}, {"2: SHOW -- b ; \"c\\n  t ;"}},
      {{"INSERT INTO t VALUES FROM ( \"--x\" , a--b ) ;"},
       {"1: INSERT INTO t VALUES FROM ( \"--x\" , a--b ) ;"}},
      // Commands only where a statement would begin.
      {{"  .tables", "SHOW", ".tables", ";", "SHOW t ; .tables"},
       {"1:   .tables (command)", "2: SHOW\\n.tables\\n;", "5: SHOW t ;",
        "5: .tables -> unknown statement \".tables\" at token 1"}},
      // An unclosed quote refuses its statement at its line's end, also on a
      // line that goes on with one.
      {{"SHOW \"a ;", "SHOW b ;"}, {"1: SHOW \"a ; -> unclosed quote at token 2", "2: SHOW b ;"}},
      {{"INSERT INTO t VALUES FROM (", "\"x ) ;", "SHOW b ;"},
       {"1: INSERT INTO t VALUES FROM (\\n\"x ) ; -> unclosed quote at token 7", "3: SHOW b ;"}},
      // A first token that cannot begin a statement is refused at its line's
      // end; an assignment's arrow must stand on its line.
      {{"exit", "show t", ";"},
       {"1: exit -> unknown statement \"exit\": keywords are upper case (EXIT)",
        "2: show t -> unknown statement \"show\": keywords are upper case (SHOW)",
        "3: ; -> unknown statement \";\" at token 1"}},
      {{"x <-", "  a UNION b ;", "y", "<- a ;"},
       {"1: x <-\\n  a UNION b ;", "3: y -> unknown statement \"y\" at token 1",
        "4: <- a ; -> unknown statement \"<-\" at token 1"}},
      {{"EXIT", ";"}, {"1: EXIT\\n;"}},
      // Unfinished at the end of the input.
      {{"SHOW a ; SHOW", "  b"}, {"1: SHOW a ;", "1: the input ends inside a statement"}},
      {{"CREATE TABLE t ( a INTEGER ) ; -- done", ""}, {"1: CREATE TABLE t ( a INTEGER ) ;"}},
  };
  for (const auto& c : cases) EXPECT_EQ(split(c.lines), c.pieces) << c.lines.front();
}

TEST(StatementSplitter, TellsWhereTheUnfinishedStatementBeginsAndDropsIt) {
  StatementSplitter splitter;
  std::vector<InputPiece> pieces;
  splitter.addLine("SHOW a ;  SHOW", 7, pieces);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_FALSE(pieces[0].exits);
  ASSERT_TRUE(splitter.inStatement());
  EXPECT_EQ(splitter.unfinishedLine(), 7);
  EXPECT_EQ(splitter.unfinishedColumn(), 10u);
  splitter.dropUnfinished();
  EXPECT_FALSE(splitter.inStatement());
  splitter.addLine("b ; EXIT ;", 8, pieces);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[1].text, "EXIT ;");
  EXPECT_EQ(pieces[1].column, 4u);
  EXPECT_TRUE(pieces[1].exits);
}

// The cost is linear: a line of many quoted values, and a statement of
// many lines, are split in one pass each.
TEST(StatementSplitter, LongLinesAndLongStatementsSplitInLinearTime) {
  std::string line = "INSERT INTO t VALUES FROM (";
  for (int i = 0; i < 200000; ++i) line += " \"v;\" ,";
  line += " 1 ) ;";
  StatementSplitter splitter;
  std::vector<InputPiece> pieces;
  splitter.addLine(line, 1, pieces);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].text.size(), line.size());
  splitter.addLine("SHOW", 2, pieces);
  for (long number = 3; number < 200000; ++number) splitter.addLine("  a UNION", number, pieces);
  splitter.addLine("b ;", 200000, pieces);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].line, 2);
}

}  // namespace
}  // namespace minidb
