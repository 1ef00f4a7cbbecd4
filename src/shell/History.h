// The history of the lines typed at the prompt, kept across sessions in a
// file: one line of the file for each line typed, oldest first, at most the
// last kHistoryLines of them. The history is a convenience, so a file that
// cannot be read or written is passed over without a word.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace minidb::shell {

inline constexpr std::size_t kHistoryLines = 1000;

// Where the history is kept: the file MINIDB_HISTORY names when it is set
// (set and empty, no file at all), else .minidb_history in the user's home
// directory. Empty when there is no file to keep it in.
std::string historyFilePath();

// The last kHistoryLines lines of the file at `path`, oldest first; none when
// it cannot be read or is no regular file, which is never waited on. Never
// throws.
std::vector<std::string> readHistory(const std::string& path);

// Adds `typed` after the lines the file at `path` holds now (another session
// may have added some since this one read it) and keeps the last
// kHistoryLines, replacing the file in one step. A new file is readable and
// writable by its owner only (mode 0600); an existing one keeps its mode.
// Where the path leads to no regular file (/dev/null, a FIFO with a reader),
// this session's lines are written straight into it.
// False when the file could not be written, which leaves it as it was.
// Never throws.
bool appendHistory(const std::string& path, const std::vector<std::string>& typed);

}  // namespace minidb::shell
