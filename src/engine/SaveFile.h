// Replacing a file as a whole: readers see the old contents or the new, never
// a mixture, and a failed write leaves the old file as it was.
#pragma once

#include <string>
#include <vector>

namespace minidb {

// Writes each of `lines` followed by "\n" to a new file beside `path`, syncs
// it to disk and renames it over `path`. Returns false, with any temporary
// file removed and `path` untouched, when a step fails.
bool replaceFileWithLines(const std::string& path, const std::vector<std::string>& lines);

}  // namespace minidb
