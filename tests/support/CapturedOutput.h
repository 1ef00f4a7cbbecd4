// Capturing what the code under test writes to std::cout.
#pragma once

#include <iostream>
#include <sstream>
#include <string>

namespace minidb::testing {

// Sends std::cout into a string for as long as it lives.
class CapturedOutput {
 public:
  CapturedOutput() : previous(std::cout.rdbuf(captured.rdbuf())) {}
  ~CapturedOutput() { std::cout.rdbuf(previous); }
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;

  // Everything written so far.
  std::string text() const { return captured.str(); }

  // Everything written so far, which is then forgotten.
  std::string take() {
    std::string text = captured.str();
    captured.str("");
    return text;
  }

 private:
  std::ostringstream captured;
  std::streambuf* previous;
};

}  // namespace minidb::testing
