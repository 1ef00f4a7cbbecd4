// Running the shell's inputs through the interpreter.
#pragma once

#include <string>
#include <vector>

#include "engine/DBEngine.h"
#include "shell/InputFile.h"
#include "shell/ShellOutput.h"

namespace minidb::shell {

// Whether the interpreter takes `line` for an EXIT statement: its first
// token is "EXIT" and its last ";".
bool isExitStatement(const std::string& line);

// Hands each line of `inputs`, in order, to parse with `engine`, and stops
// after an EXIT statement or at the end of the last input. With `prompt`,
// shows "minidb> " on a fresh line of `output` before each line. When an
// input cannot be read to its end, says so on standard error, stops there
// and returns false.
bool runInputs(const std::vector<InputFile>& inputs, DBEngine& engine, ShellOutput& output,
               bool prompt);

}  // namespace minidb::shell
