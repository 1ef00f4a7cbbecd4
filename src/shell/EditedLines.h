// The lines typed at a terminal through a line editor, libedit's readline
// interface: the arrow keys move in the line being typed and, up and down,
// through the lines typed before, in this session and in earlier ones. The
// history is read from its file (History.h) when the editor starts and this
// session's lines are added to the file when it ends.
//
// The shell keeps the signals to itself: the editor installs no handlers,
// and its reads wait through waitForInput, so that a stop signal is seen by
// the read loop as it is without the editor.
#pragma once

#include <termios.h>

#include <deque>
#include <memory>
#include <string>

#include "shell/LineSource.h"
#include "shell/ShellOutput.h"

namespace minidb::shell {

// The editor has one terminal and one history for the whole process, so at
// most one EditedLines may live at a time.
class EditedLines : public LineSource {
 public:
  // Edits the lines typed on standard input, drawn on standard output, which
  // `shown` writes to as well. `historyPath` names the history file; an
  // empty one keeps no history beyond the session.
  EditedLines(ShellOutput& shown, std::string historyPath);
  // Adds the lines typed to the history file and leaves the terminal in the
  // mode the editor found it in.
  ~EditedLines() override;
  EditedLines(const EditedLines&) = delete;
  EditedLines& operator=(const EditedLines&) = delete;

  // False when the editor could not be set up; nothing may be read then.
  bool isReady() const { return ready; }

  // As TerminalLines: each line after the prompt on a fresh line, Ctrl-C
  // drops the line being typed and prompts again, the other stop signals end
  // the reading. A line that is not empty joins the history as typed. Throws
  // std::bad_alloc when a typed line does not fit in memory.
  Next nextLine(std::string& line) override;
  int readError() const override;
  void giveBackUnread() override {}

 private:
  void showPrompt();
  void hidePrompt();
  void remember(const std::string& line);

  ShellOutput& output;
  std::string historyFile;
  // This session's lines, the most the file keeps.
  std::deque<std::string> typedLines;
  bool ready = false;
  bool prompting = false;
  // The terminal's modes when the editor started.
  termios modesFound{};
  bool hasModesFound = false;
};

// The lines someone types at the terminal `descriptor`: through the editor
// when it is standard input and standard output is a terminal too (the
// editor draws the line being typed there) and the editor starts, else as
// TerminalLines reads them. The history is kept in historyFilePath().
std::unique_ptr<LineSource> openTerminalLines(int descriptor, ShellOutput& output);

}  // namespace minidb::shell
