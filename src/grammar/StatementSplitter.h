// Splitting an input into statements as the shell reads it, which a program
// that reads statements from a file or a terminal can use as well: lines go
// in one at a time, and out come the statements they complete and the shell
// commands, each with the line where it begins.
//
// - A statement ends at its ";" outside double quotes and comments. It may
//   run over several lines, and a line may hold several.
// - A token that begins with "--" begins a comment, to the end of its line.
// - A line whose first non-blank character is ".", met where a statement
//   would begin, is a shell command: the whole line.
// - A statement is cut at the end of a line, to be refused by the reader,
//   when it cannot go on past it: a quote opened on the line is not closed
//   there, or the statement began on the line and its first token cannot
//   begin one (it is neither a statement keyword nor followed on its line by
//   "<-"), so that `exit` typed alone is refused at once.
// - At the end of the input, finish() tells of a statement left
//   unfinished, which is refused: kUnfinishedStatement.
//
// Each byte is looked at a bounded number of times, so splitting costs time
// linear in the input.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace minidb {

// The refusal of a statement still unfinished when its input ends.
inline constexpr std::string_view kUnfinishedStatement = "the input ends inside a statement";

// A statement or a shell command of the input.
struct InputPiece {
  enum class Kind { kStatement, kCommand };
  Kind kind = Kind::kStatement;
  // A statement's text from its first token to its ";" (or to the end of
  // the line where it was cut), its lines joined by "\n"; a command's line.
  // Valid until the splitter is next used.
  std::string_view text;
  // The number of the line where it begins, and the byte in that line.
  long line = 0;
  std::size_t column = 0;
  // A statement whose first token is the keyword EXIT.
  bool exits = false;
};

class StatementSplitter {
 public:
  // Takes `line`, without its line end, the `number`th of the input: clears
  // `pieces` and puts in them what the line completes, in order.
  void addLine(std::string_view line, long number, std::vector<InputPiece>& pieces);

  // Whether a statement is unfinished: the next line goes on with it.
  bool inStatement() const { return open; }
  // Where the unfinished statement begins: its line's number and the byte
  // in that line.
  long unfinishedLine() const { return startLine; }
  std::size_t unfinishedColumn() const { return startColumn; }

  // Forgets the unfinished statement, if any: the next line begins afresh.
  void dropUnfinished();

  // At the end of the input: true when no statement is unfinished;
  // otherwise false, with `line` the line where it begins, and the
  // statement dropped.
  bool finish(long& line);

 private:
  // Scans `line` from `position` for the end of the open statement; true
  // when it ended on the line (a piece added), false when the line ends
  // first.
  bool scanStatement(std::string_view line, std::size_t position, long number,
                     std::vector<InputPiece>& pieces, bool mayContinue);
  void addStatement(std::string_view line, std::size_t end, long number,
                    std::vector<InputPiece>& pieces);

  bool open = false;
  bool exits = false;
  long startLine = 0;
  std::size_t startColumn = 0;
  // Where the next statement may end: the byte after the last ";" found.
  std::size_t resume = 0;
  // The lines of the open statement so far, when it began on an earlier
  // line; a statement completed over several lines is read out of
  // `completed`, so that both may be in use at once.
  std::string pending;
  std::string completed;
};

}  // namespace minidb
