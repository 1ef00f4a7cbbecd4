#include "formats/ValidNames.h"

#include <unordered_map>
#include <unordered_set>

#include "grammar/Statement.h"

namespace minidb {

namespace {

bool isNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string validNameFor(std::string_view name) {
  if (isValidName(name)) return std::string(name);
  std::string made;
  made.reserve(name.size() + 1);
  for (std::size_t i = 0; i < name.size();) {
    if (isNameCharacter(name[i])) {
      made.push_back(name[i++]);
      continue;
    }
    made.push_back('_');
    while (i < name.size() && !isNameCharacter(name[i])) ++i;
  }
  if (made.empty() || isDigit(made.front())) made.insert(made.begin(), '_');
  if (made.size() > kLongestValidName) made.resize(kLongestValidName);
  // What is still not valid is a keyword, and no keyword ends in "_".
  if (!isValidName(made)) made.push_back('_');
  return made;
}

std::vector<std::string> validNamesFor(const std::vector<std::string>& names,
                                       std::vector<std::string>& notices) {
  std::vector<std::string> made;
  made.reserve(names.size());
  for (const std::string& name : names) made.push_back(validNameFor(name));
  // A suffixed name must not take a name that a later column has as its own.
  const std::unordered_set<std::string> given(made.begin(), made.end());
  std::unordered_set<std::string> taken;
  // The next suffix to try for each repeated name, so that many repeats of
  // one name try each suffix once.
  std::unordered_map<std::string, int> nextSuffix;
  for (std::string& name : made) {
    if (taken.insert(name).second) continue;
    int& suffix = nextSuffix.try_emplace(name, 2).first->second;
    std::string candidate;
    do {
      const std::string ending = "_" + std::to_string(suffix++);
      candidate = name.substr(0, kLongestValidName - ending.size()) + ending;
    } while (given.count(candidate) != 0 || taken.count(candidate) != 0);
    taken.insert(candidate);
    name = std::move(candidate);
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (made[i] == names[i]) continue;
    notices.push_back("column " + std::to_string(i + 1) + " \"" + names[i] + "\" renamed " +
                      made[i]);
  }
  return made;
}

}  // namespace minidb
