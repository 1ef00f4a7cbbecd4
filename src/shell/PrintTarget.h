// Where what statements and commands print on standard output goes:
// standard output itself, or the file that .output or .once named. A file is
// replaced whole, as every file the shell writes is (io/ReplaceFile.h): what
// is printed to it is collected and written when the output switches away
// from it (the next .output, the end of the statement or command after a
// .once, the end of the session). Prompts and errors never come here.
#pragma once

#include <string>
#include <string_view>

#include "formats/OutputMode.h"
#include "storage/Relation.h"

namespace minidb::shell {

class PrintTarget {
 public:
  // Appends `text` to what is printed.
  void print(std::string_view text);

  // Prints `relation` as `settings` say; to standard output a piece at a
  // time. False when standard output failed on the way. Throws
  // std::bad_alloc, and Interrupted (types/Interruption.h), having added
  // nothing to a file's text.
  bool printRelation(const Relation& relation, const OutputSettings& settings);

  // From now on prints to the file `path`, or with an empty `path` to
  // standard output. With `once`, only the statement or command that comes
  // next at the same `depth` of .read prints there. The file printed to so
  // far is written first; false, with `error` saying why, when it could not
  // be (the switch is made all the same).
  bool switchTo(const std::string& path, bool once, int depth, std::string& error);

  // Called after each statement or command carried out at `depth` (0 for
  // the session's own lines, 1 inside a .read, ...): the one after a .once
  // ends its file, as does the end of the .read that held the .once; the
  // file is written (false, with `error`, when it could not be), and
  // printing goes back to standard output.
  bool finishedOne(int depth, std::string& error);

  // The file printed to, empty for standard output.
  const std::string& target() const { return path; }

  // At the end of the session: writes the file being printed to, if any.
  bool close(std::string& error);

 private:
  enum class Once { kNo, kNext, kThis };

  // Writes the file and forgets it.
  bool writeFile(std::string& error);

  // The file printed to, empty for standard output, and what it holds.
  std::string path;
  std::string collected;
  Once once = Once::kNo;
  int onceDepth = 0;
};

}  // namespace minidb::shell
