// The words of a shell command line: separated by whitespace, where a word
// that begins with a double quote runs to the closing quote and may hold
// blanks (`.output "my cats.txt"`); inside it, "" stands for one quote. A
// quote inside an unquoted word is an ordinary character.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace minidb::shell {

// The words of `line`, without the quotes; nothing, with `error` saying
// why, for a quote left open or one closed in the middle of a word.
std::optional<std::vector<std::string>> commandWords(const std::string& line, std::string& error);

}  // namespace minidb::shell
