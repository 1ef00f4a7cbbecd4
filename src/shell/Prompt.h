// The interactive prompt "minidb> ". It always starts on a fresh line: while
// it lives, std::cout goes through a buffer that remembers whether the last
// character written ended a line, so that output the interpreter left open
// (a SHOW's token echo, for one) is ended first.
#pragma once

#include <iostream>
#include <streambuf>

namespace minidb::shell {

// Forwards every character to another stream buffer and remembers whether
// the last one written was a line feed.
class LineTrackingBuffer : public std::streambuf {
 public:
  explicit LineTrackingBuffer(std::streambuf* target) : target(target) {}

  bool isLineOpen() const { return lineOpen; }
  // Something outside the stream, the terminal's echo of Enter, ended the
  // line.
  void lineEnded() { lineOpen = false; }

 protected:
  int_type overflow(int_type character) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  std::streambuf* target;
  bool lineOpen = false;
};

class Prompt {
 public:
  Prompt();
  // Puts std::cout's own buffer back.
  ~Prompt();
  Prompt(const Prompt&) = delete;
  Prompt& operator=(const Prompt&) = delete;

  // Ends an open line, prints "minidb> " and flushes. The user's Enter ends
  // the prompt's line.
  void show();

  // The input ended at the prompt (end of file typed there): ends its line.
  void inputEnded();

 private:
  LineTrackingBuffer tracker;
  std::streambuf* previous;
};

}  // namespace minidb::shell
