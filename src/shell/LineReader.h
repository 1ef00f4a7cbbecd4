// Splitting an input into lines. A line ends at "\n", and a "\r" right
// before the "\n" belongs to the line end; the last line of an input needs
// no line end. Lines may be of any length and hold any bytes, "\0" included.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace minidb::shell {

class LineReader {
 public:
  enum class Result {
    kLine,         // `line` holds a whole line
    kEnd,          // the input has ended
    kInterrupted,  // a stop signal came while waiting for input
    kFailed,       // reading failed: see readError()
  };

  // Reads from `descriptor`, which the caller keeps open while this lives.
  explicit LineReader(int descriptor);

  // Appends the rest of the next line, without its line end, to `line`.
  // After kInterrupted `line` holds the part of the line read so far: hand it
  // back to go on with the line, or clear it to drop that part. A line that
  // the end of the input or a failed read cuts short is still a line.
  Result nextLine(std::string& line);

  // The errno of a failed read, 0 while none has failed.
  int readError() const { return failedRead; }

  // Moves a seekable input back to just after the last line returned, so
  // that whoever reads the descriptor next starts there. Does nothing for a
  // pipe or a terminal.
  void giveBackUnread();

 private:
  // Replaces the buffer's contents with the input's next bytes; kLine when
  // there are some.
  Result refill();

  int fd;
  std::vector<char> buffer;
  // The bytes not yet handed out are buffer[unreadBegin, unreadEnd).
  std::size_t unreadBegin = 0;
  std::size_t unreadEnd = 0;
  bool exhausted = false;
  int failedRead = 0;
};

}  // namespace minidb::shell
