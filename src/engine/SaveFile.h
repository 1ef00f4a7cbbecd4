// Replacing a file as a whole: readers see the old contents or the new, never
// a mixture, and a failed write leaves the old file as it was.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace minidb {

// Writes each of `lines` followed by "\n" to a new file beside `path`, syncs
// it to disk and renames it over `path`. Returns false, with any temporary
// file removed and `path` untouched, when a step fails.
bool replaceFileWithLines(const std::string& path, const std::vector<std::string>& lines);

// Replaces the file at `path` with `contents`, in the same way: the new file
// is written beside it, synced and renamed over it. False, with `error` set
// to the errno of the step that failed, when a step fails; `path` is then
// untouched and no temporary file is left.
bool replaceFile(const std::string& path, std::string_view contents, int& error);

}  // namespace minidb
