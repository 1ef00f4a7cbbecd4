// Where the shell's lines come from: a file or a pipe read as a script, or a
// terminal at which someone types after a prompt. The read loop sees only
// this interface, so another way of reading a terminal (a line editor) can
// take the place of TerminalLines.
#pragma once

#include <string>

#include "shell/LineReader.h"
#include "shell/ShellOutput.h"

namespace minidb::shell {

// What someone typing at a terminal is prompted with, and, while a statement
// is unfinished, prompted for more with.
inline constexpr const char* kPrompt = "minidb> ";
inline constexpr const char* kContinuationPrompt = "   ...> ";

class LineSource {
 public:
  enum class Next {
    kLine,     // `line` holds the next line
    kDropped,  // Ctrl-C at the prompt for more: the unfinished statement goes
    kEnd,      // the input has ended
    kStopped,  // a stop signal ended the reading
    kFailed,   // reading failed: see readError()
  };

  virtual ~LineSource() = default;

  // Puts the next line, without its line end, in `line`.
  virtual Next nextLine(std::string& line) = 0;

  // Whether the next line is to go on with an unfinished statement: a
  // prompt then asks for more.
  void askForMore(bool more) { continuing = more; }

  // The errno of a failed read, 0 while none has failed.
  virtual int readError() const = 0;

  // Leaves what has not been read as lines to whoever reads the input next,
  // where the input allows it.
  virtual void giveBackUnread() = 0;

 protected:
  // The prompt for the next line.
  const char* prompt() const { return continuing ? kContinuationPrompt : kPrompt; }

  bool continuing = false;
};

// The lines of a file or a pipe. A stop signal ends the reading before the
// next line; a line not yet complete when it arrives is not run.
class ScriptLines : public LineSource {
 public:
  explicit ScriptLines(int descriptor) : reader(descriptor) {}

  Next nextLine(std::string& line) override;
  int readError() const override { return reader.readError(); }
  void giveBackUnread() override { reader.giveBackUnread(); }

 private:
  LineReader reader;
};

// The lines typed at a terminal, each after the prompt "minidb> " (or
// "   ...> " for more) on a fresh line of `output`. SIGINT (Ctrl-C) drops the
// line being typed and prompts again, and at the prompt for more drops the
// unfinished statement too (kDropped); the other stop signals end the
// reading. The end of input typed at
// the prompt ends the prompt's line.
class TerminalLines : public LineSource {
 public:
  TerminalLines(int descriptor, ShellOutput& shown) : reader(descriptor), output(shown) {}

  Next nextLine(std::string& line) override;
  int readError() const override { return reader.readError(); }
  void giveBackUnread() override {}

 private:
  void showPrompt();

  LineReader reader;
  ShellOutput& output;
};

}  // namespace minidb::shell
