// Reading text as UTF-8 (RFC 3629) where a byte that begins no valid
// sequence still stands for one character of its own: the column widths of
// the printed table count characters this way, JSON writes such a byte
// as U+FFFD, and LIKE's "_" matches one. Overlong forms, surrogates and code points beyond U+10FFFF
// are not valid.
#pragma once

#include <cstddef>
#include <string_view>

namespace minidb {

// The length in bytes (1 to 4) of the valid UTF-8 sequence that begins at
// `position` of `text`, or 0 when none begins there. `position` is below
// text.size().
std::size_t utf8SequenceLength(std::string_view text, std::size_t position);

// The characters of `text`: its valid UTF-8 sequences and its other bytes,
// one each.
std::size_t characterCount(std::string_view text);

}  // namespace minidb
