// Standard output as the shell uses it. While a ShellOutput lives, all that
// is written to std::cout is collected in it and handed, unchanged and in
// large pieces, to the stream buffer it replaced. It
// - remembers whether the last character written ended a line, so that a
//   prompt can start on a fresh line;
// - passes on the flushes that the interpreter asks for (std::endl) only
//   when told to: someone watching a terminal needs each line as it is
//   printed, while a file or a pipe gets the same bytes in fewer writes.
#pragma once

#include <streambuf>
#include <vector>

namespace minidb::shell {

class ShellOutput : public std::streambuf {
 public:
  explicit ShellOutput(bool passFlushes);
  // Flushes, and gives std::cout its own stream buffer back.
  ~ShellOutput() override;
  ShellOutput(const ShellOutput&) = delete;
  ShellOutput& operator=(const ShellOutput&) = delete;

  // Hands everything written so far to the output, whatever passFlushes.
  void flush();

  bool isLineOpen() const;
  // Something outside the stream ended the line: the terminal's echo of the
  // Enter that ended a typed line.
  void lineEnded();

 protected:
  int_type overflow(int_type character) override;
  int sync() override;

 private:
  // Hands the collected characters to the target; false when it refused.
  bool handOn();

  std::vector<char> collected;
  std::streambuf* target;
  bool passFlushes;
  // Whether the characters already handed on left their last line open.
  bool handedOnLineOpen = false;
};

}  // namespace minidb::shell
