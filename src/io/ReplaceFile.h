// Replacing a file as a whole: readers see the old contents or the new, never
// a mixture, and a failed write leaves the old file as it was. Every file
// minidb replaces is written this way.
#pragma once

#include <string>
#include <string_view>

namespace minidb {

// Replaces the file at `path` with `contents`. The new file is written in the
// same directory, synced to disk and renamed over `path` in one step; then
// the directory is synced, so that a replacement that succeeded survives a
// power loss. The new file takes the permission bits of the file it replaces
// (0666 less the umask when there was none).
//
// Where the system offers unnamed files (Linux's O_TMPFILE) the new file has
// no name until it is complete, so a process killed while writing leaves
// nothing behind; elsewhere it is written under a temporary name beside
// `path`, which is removed on every failure. Either way the complete file is
// named "NAME.tmp.PID.N" for the moment between naming it and renaming it
// over `path`, which no system call spans; a temporary of `path` whose
// process no longer exists, left by a kill in that moment, is removed by the
// next replacement of `path`. A write past the process's file size limit
// fails with EFBIG instead of ending the process.
//
// Returns false, with `error` set to the errno of the step that failed, when
// a step fails; `path` is then untouched and no temporary file is left, except
// when only the final directory sync failed: the new contents are then in
// place but may not survive a power loss. Never throws.
bool replaceFile(const std::string& path, std::string_view contents, int& error);

}  // namespace minidb
