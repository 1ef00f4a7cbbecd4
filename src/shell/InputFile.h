// One input of the shell, open for reading: a named file, standard input
// for the name "-", or a text given on the command line. A file may be a FIFO or a terminal:
// opening it never waits, and reading it waits only until a stop signal comes.
#pragma once

#include <string>

namespace minidb::shell {

class InputFile {
 public:
  // Opens `name`. On failure the result is not isOpen() and getError() says
  // why (the system's description, e.g. "No such file or directory"). A
  // directory counts as a file that cannot be opened.
  static InputFile open(const std::string& name);
  // Opens the file `name`, also when it is "-".
  static InputFile openFile(const std::string& name);
  // An input named `name` whose lines are those of `text`, read as a file's
  // are.
  static InputFile ofText(const std::string& name, const std::string& text);

  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&&) = delete;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  // Closes a named file; standard input stays open.
  ~InputFile();

  bool isOpen() const { return fd >= 0; }
  int getDescriptor() const { return fd; }
  const std::string& getName() const { return name; }
  const std::string& getError() const { return error; }
  bool isTerminal() const;

 private:
  InputFile(std::string inputName, int descriptor, bool ownsDescriptor, std::string openError);

  std::string name;
  int fd;
  bool owned;
  std::string error;
};

enum class WholeInput { kRead, kStopped, kFailed };

// Appends the rest of `input` to `contents`. kStopped when a stop signal
// ended a wait for more (Signals.h); kFailed, with `error` set to the errno,
// when reading failed. Throws std::bad_alloc when memory runs out.
WholeInput readRest(const InputFile& input, std::string& contents, int& error);

}  // namespace minidb::shell
