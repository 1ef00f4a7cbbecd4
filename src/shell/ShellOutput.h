// Standard output as the shell uses it. While a ShellOutput lives, all that
// is written to std::cout is collected in it and written, unchanged and in
// large pieces, to a file descriptor. It
// - remembers whether the last character written ended a line, so that a
//   prompt can start on a fresh line;
// - passes on the flushes that the interpreter asks for (std::endl) only
//   when told to: someone watching a terminal needs each line as it is
//   printed, while a file or a pipe gets the same bytes in fewer writes;
// - remembers the first write that failed, and from then on writes nothing
//   (std::cout goes bad); so does a write that a stop signal interrupted,
//   except that at a prompt SIGINT drops only the piece being written.
#pragma once

#include <streambuf>
#include <vector>

namespace minidb::shell {

class ShellOutput : public std::streambuf {
 public:
  // Writes to `descriptor`, which the caller keeps open while this lives;
  // passes on flushes when `flushesPassed`. `prompting` when the session's
  // lines are typed at a prompt, which a SIGINT only brings back.
  ShellOutput(int descriptor, bool flushesPassed, bool prompting = false);
  // Flushes, and gives std::cout its own stream buffer back.
  ~ShellOutput() override;
  ShellOutput(const ShellOutput&) = delete;
  ShellOutput& operator=(const ShellOutput&) = delete;

  // Writes everything collected so far, whatever passFlushes.
  void flush();

  // The errno of the first write that failed, 0 while none has. A write cut
  // short by a signal is no failure.
  int writeError() const { return failedWrite; }

  bool isLineOpen() const;
  // Something outside the stream ended the line: the terminal's echo of the
  // Enter that ended a typed line.
  void lineEnded();

 protected:
  int_type overflow(int_type character) override;
  int sync() override;

 private:
  // Writes the collected characters; false when they could not all be
  // written, now or earlier.
  bool handOn();

  int fd;
  std::vector<char> collected;
  std::streambuf* previousBuffer;
  bool passFlushes;
  bool interruptKeepsOutput;
  // Whether the characters already handed on left their last line open.
  bool handedOnLineOpen = false;
  bool stopped = false;
  int failedWrite = 0;
};

}  // namespace minidb::shell
