// Running a built program as a user would, with its standard streams in files.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/TemporaryDirectory.h"

// Runs a program to its end in one blocking call: the input is written to a file, the child is
// spawned with its three standard streams on files, and those files are read back once it has
// exited. With files instead of pipes, a child with much output cannot stall on a full pipe.
extern char** environ;

namespace minidb::testing {

struct ProcessResult {
  int exitStatus = -1;  // -1 when the program did not exit normally
  std::string standardOutput;
  std::string standardError;
};

// Runs `program` with `arguments` in `workingDirectory`, feeding it `input`
// on standard input.
inline ProcessResult runProgram(const std::string& program,
                                const std::vector<std::string>& arguments,
                                const std::filesystem::path& workingDirectory,
                                const std::string& input = "") {
  TemporaryDirectory streams;
  writeFile(streams / "stdin", input);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, (streams / "stdin").c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, (streams / "stdout").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, (streams / "stderr").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // File actions run in the order added, so the streams are opened before the directory changes; a
  // relative `program` is then looked up from `workingDirectory`.
  posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());

  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  // The pointers refer into `words`, which must not grow or go away before the spawn.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  // Destroyed before the check, so that the throw leaks nothing.
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) throw std::runtime_error("cannot start " + program);

  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  ProcessResult result;
  // An exit with 3 gives 3; death by SIGKILL gives -1.
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.standardOutput = readFile(streams / "stdout");
  result.standardError = readFile(streams / "stderr");
  return result;
}

}  // namespace minidb::testing
