/*
 * Splits a line in one forward scan, each turn of the outer loop skipping blanks and then taking
 * one quoted or unquoted word.
 */
#include "shell/CommandWords.h"

#include <cstddef>

namespace minidb::shell {

namespace {

// Unlike std::isspace, this ignores the locale and accepts negative char values.
bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

std::optional<std::vector<std::string>> commandWords(const std::string& line, std::string& error) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && isBlank(line[i])) ++i;
    if (i == line.size()) return words;
    std::string word;
    if (line[i] != '"') {
      while (i < line.size() && !isBlank(line[i])) word += line[i++];
      words.push_back(std::move(word));
      continue;
    }
    ++i;
    while (true) {
      if (i == line.size()) {
        // `words` holds only finished words, so its size plus one is the 1-based number of this
        // one.
        error = "the quote of word " + std::to_string(words.size() + 1) + " is not closed";
        return std::nullopt;
      }
      if (line[i] == '"') {
        // A doubled quote must be tested before a closing one: "a""b" gives a"b, while "" alone
        // gives an empty word.
        if (i + 1 < line.size() && line[i + 1] == '"') {
          word += '"';
          i += 2;
          continue;
        }
        ++i;
        break;
      }
      word += line[i++];
    }
    if (i < line.size() && !isBlank(line[i])) {
      error = "word " + std::to_string(words.size() + 1) + " goes on after its closing quote";
      return std::nullopt;
    }
    words.push_back(std::move(word));
  }
}

}  // namespace minidb::shell
