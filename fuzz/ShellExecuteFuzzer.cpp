// A libFuzzer target for the shell in execute mode: its read loop carries
// out statements and the commands .help, .tables, .schema, .mode, .headers,
// .timer, .quit, .exit, .import, .export, .dump, .read and .show on one
// database, as `minidb-shell --log LOG -f f0` would, then saves the log; the
// catalog must then still be sound (SoundCatalog.h).
//
// The input is split at each byte 0x1C (the file separator) into the
// contents of up to kMostFiles files, named f0, f1, ..., written into the
// process's scratch directory (ScratchDirectory.h), which is the working
// directory and is emptied before each input. The session reads f0; the
// others are there for .import and .read.
//
// Nothing may touch a file outside the scratch directory, nor read what the
// input did not write, so every command line of every file is checked before
// the file is written, and a line that fails the check is left empty:
// - only the commands above, and no byte that could make a name leave the
//   directory or be read as anything but a name in it ("/", "..", quotes,
//   "\", "~", "$", "`", "|", "!", and "-" as a word, which may mean
//   standard input);
// - .read only of a later file of the input (f1 from f0, not f0 from f1),
//   at most kMostReads times per file, so that reading is never recursive
//   and its cost stays a small multiple of the input's;
// - an input file's name in no other place than .read's and .import's FILE,
//   so that no command replaces a file that .read runs.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ScratchDirectory.h"
#include "SoundCatalog.h"
#include "database/Database.h"
#include "grammar/Tokens.h"
#include "shell/Connection.h"
#include "shell/ExecutedLines.h"
#include "shell/InputFile.h"
#include "shell/Session.h"
#include "shell/ShellOutput.h"

namespace {

constexpr char kFileSeparator = '\x1c';
constexpr std::size_t kMostFiles = 4;
constexpr int kMostReads = 4;

constexpr std::string_view kCommands[] = {".help",  ".tables", ".schema", ".mode",   ".headers",
                                          ".timer", ".quit",   ".exit",   ".import", ".export",
                                          ".dump",  ".read",   ".show"};

std::string fileName(std::size_t index) { return "f" + std::to_string(index); }

// The index of the input file named `word`, or kMostFiles.
std::size_t fileIndex(std::string_view word) {
  for (std::size_t i = 0; i < kMostFiles; ++i) {
    if (word == fileName(i)) return i;
  }
  return kMostFiles;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The line's words, split at blanks as the shell splits a command.
std::vector<std::string_view> wordsOf(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t position = 0;
  while (position < line.size()) {
    while (position < line.size() && isBlank(line[position])) ++position;
    const std::size_t start = position;
    while (position < line.size() && !isBlank(line[position])) ++position;
    if (position > start) words.push_back(line.substr(start, position - start));
  }
  return words;
}

// Whether the command `line`, in the input file `file`, passes the checks
// above; `reads` counts that file's .read lines.
bool isConfined(std::string_view line, std::size_t file, int& reads) {
  if (line.find_first_of("/\\\"'`~$|!") != std::string_view::npos) return false;
  if (line.find("..") != std::string_view::npos) return false;
  const std::vector<std::string_view> words = wordsOf(line);
  bool known = false;
  for (std::string_view command : kCommands) known = known || words.front() == command;
  if (!known) return false;
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (words[i] == "-") return false;
    const bool named = fileIndex(words[i]) < kMostFiles;
    if (words.front() == ".read" && i == 1) {
      if (!named || fileIndex(words[i]) <= file || ++reads > kMostReads) return false;
    } else if (named && !(words.front() == ".import" && i == 1)) {
      return false;
    }
  }
  return true;
}

// `contents` with each command line that is not confined made empty.
std::string confined(std::string_view contents, std::size_t file) {
  std::string kept;
  kept.reserve(contents.size());
  int reads = 0;
  for (;;) {
    const std::size_t end = contents.find('\n');
    const std::string_view line = contents.substr(0, end);
    // A line is a command where its first non-blank character is "."; the
    // splitter takes one as a command only where a statement would begin,
    // but checking every such line keeps the confinement simple.
    const std::size_t first = line.find_first_not_of(minidb::kWhitespace);
    const bool command = first != std::string_view::npos && line[first] == '.';
    if (!command || isConfined(line.substr(first), file, reads)) kept.append(line);
    if (end == std::string_view::npos) break;
    kept.push_back('\n');
    contents.remove_prefix(end + 1);
  }
  return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static minidb::fuzz::ScratchDirectory scratch;
  static const bool entered = (scratch.enter(), true);
  (void)entered;
  static const int discarded = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  scratch.empty();

  std::string_view input(reinterpret_cast<const char*>(data), size);
  for (std::size_t i = 0; i < kMostFiles; ++i) {
    const std::size_t end =
        i + 1 < kMostFiles ? input.find(kFileSeparator) : std::string_view::npos;
    minidb::fuzz::writeWholeFile(fileName(i), confined(input.substr(0, end), i));
    if (end == std::string_view::npos) break;
    input.remove_prefix(end + 1);
  }

  std::vector<minidb::shell::InputFile> inputs;
  inputs.push_back(minidb::shell::InputFile::open(fileName(0)));
  minidb::shell::Connection connection(std::make_unique<minidb::Database>(),
                                       minidb::CommandLogging::kKept);
  {
    // The refusals and warnings on standard error cost nothing either.
    minidb::fuzz::NullBuffer silence;
    std::streambuf* const errors = std::cerr.rdbuf(&silence);
    minidb::shell::ShellOutput output(discarded, false);
    minidb::shell::ExecutedLines lines(connection, output, false, false);
    minidb::shell::runInputs(inputs, lines, output, false);
    std::cerr.rdbuf(errors);
  }
  minidb::fuzz::checkSound(connection.database());
  std::string reason;
  connection.saveLog("savefile.txt", reason);
  return 0;
}
