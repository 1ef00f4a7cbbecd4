#include "types/Like.h"

#include <cstddef>

#include "types/Utf8.h"

namespace minidb {

namespace {

// The length in bytes of the character at `at` (below text.size()): its
// valid UTF-8 sequence, or 1 for a byte that begins none.
std::size_t characterLength(std::string_view text, std::size_t at) {
  const std::size_t length = utf8SequenceLength(text, at);
  return length == 0 ? 1 : length;
}

bool isValidUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = characterLength(text, at);
    if (length == 1 && static_cast<unsigned char>(text[at]) >= 0x80) return false;
    at += length;
  }
  return true;
}

}  // namespace

bool likeMatches(std::string_view text, std::string_view pattern) {
  // Greedy matching with one point to return to: the text position where
  // the latest `%` began matching, and the pattern position after it. On a
  // mismatch that `%` takes one more character. Returning to an earlier `%`
  // never helps: whatever the later part of the pattern matches after a
  // longer run of the earlier `%` it matches after the latest one too.
  std::size_t t = 0;
  std::size_t p = 0;
  std::size_t resumePattern = std::string_view::npos;
  std::size_t resumeText = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '%') {
      ++p;
      resumePattern = p;
      resumeText = t;
      continue;
    }
    if (p < pattern.size()) {
      const std::size_t textLength = characterLength(text, t);
      if (pattern[p] == '_') {
        t += textLength;
        ++p;
        continue;
      }
      const std::size_t patternLength = characterLength(pattern, p);
      if (text.compare(t, textLength, pattern, p, patternLength) == 0) {
        t += textLength;
        p += patternLength;
        continue;
      }
    }
    if (resumePattern == std::string_view::npos) return false;
    resumeText += characterLength(text, resumeText);
    t = resumeText;
    p = resumePattern;
  }
  while (p < pattern.size() && pattern[p] == '%') ++p;
  return p == pattern.size();
}

std::optional<std::string_view> likePrefix(std::string_view pattern) {
  const std::size_t wildcard = pattern.find_first_of("%_");
  if (wildcard == std::string_view::npos || pattern[wildcard] == '_') return std::nullopt;
  if (pattern.find_first_not_of('%', wildcard) != std::string_view::npos) return std::nullopt;
  const std::string_view prefix = pattern.substr(0, wildcard);
  if (!isValidUtf8(prefix)) return std::nullopt;
  return prefix;
}

}  // namespace minidb
