// LIKE patterns: `%` matches any run of characters, the empty run
// included, and `_` exactly one character; every other character, its case
// too, matches only itself. There is no escape character. A character is a
// valid UTF-8 sequence (overlong forms, surrogates and code points beyond
// U+10FFFF are not valid) or a byte that begins none, in the text and in
// the pattern alike: a pattern's lone byte 0xC3 matches that byte alone,
// never the first byte of "é".
#pragma once

#include <optional>
#include <string_view>

namespace minidb {

// Whether `text` matches `pattern` as a whole. Time O(text * pattern) at
// worst, linear in the text for a pattern of a given length.
bool likeMatches(std::string_view text, std::string_view pattern);

// For a pattern that is a plain prefix, literal characters followed by one
// or more `%` and nothing else ("abc%", "abc%%", "%"): the prefix, which a
// text matches exactly when it begins with these bytes. Nothing for every
// other pattern, and for a prefix that is not valid UTF-8 (its bytes could
// begin a longer character of the text).
std::optional<std::string_view> likePrefix(std::string_view pattern);

}  // namespace minidb
