// Running minidb-shell in a test's own directory, and what the interpreter
// prints for the same lines when run in-process.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/DBEngine.h"
#include "interpreter/Parserv4.h"
#include "support/CapturedOutput.h"
#include "support/Subprocess.h"
#include "support/TemporaryDirectory.h"

namespace minidb::testing {

inline const std::string kShell = MINIDB_SHELL_PATH;

// What parse prints for `lines`, handed to it in order on one engine.
inline std::string interpreterOutput(const std::vector<std::string>& lines) {
  CapturedOutput output;
  DBEngine engine;
  for (const std::string& line : lines) parse(line, engine);
  return output.text();
}

// `lines` each followed by "\n": a script file, or the save file of a run
// that read them.
inline std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

class ShellTest : public ::testing::Test {
 protected:
  ProcessResult run(const std::vector<std::string>& arguments, const std::string& input = "") {
    return runProgram(kShell, arguments, directory.path(), input);
  }

  // run with the session's log written to kLog.
  ProcessResult runLogged(std::vector<std::string> arguments, const std::string& input = "") {
    arguments.insert(arguments.begin(), {"--log", kLog});
    return run(arguments, input);
  }

  // Writes a script of `lines` into the working directory.
  void writeScript(const std::string& name, const std::vector<std::string>& lines) {
    writeFile(directory / name, joinLines(lines));
  }

  // For tests that run the shell several times in one directory.
  void removeSaveFile() const { std::filesystem::remove(directory / "savefile.txt"); }
  bool hasSaveFile() const { return std::filesystem::exists(directory / "savefile.txt"); }
  std::string saveFile() const { return readFile(directory / "savefile.txt"); }

  // The file that --log names in runLogged.
  static constexpr const char* kLog = "session.log";
  void removeSessionLog() const { std::filesystem::remove(directory / kLog); }
  bool hasSessionLog() const { return std::filesystem::exists(directory / kLog); }
  std::string sessionLog() const { return readFile(directory / kLog); }

  TemporaryDirectory directory;
};

}  // namespace minidb::testing
