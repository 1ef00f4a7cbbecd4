// Reading a whole file into memory, for the files the database takes in
// (relation files, CSV) and the shell's history.
#pragma once

#include <string>

#include "io/FileError.h"

namespace minidb {

// The error of a file operation that ran out of memory. The file functions
// of this layer catch std::bad_alloc and give this error instead.
inline constexpr const char* kOutOfMemoryError = "out of memory";

// Reads the regular file at `path` into `contents`. What stands at the path
// is looked at before anything waits on it, so a FIFO without a writer or a
// terminal is refused at once. Returns 0, or why it could not: the errno of
// the step that failed (ENOENT for a missing file, EISDIR for a directory,
// ENOMEM when memory runs out) or kNotRegularFile; `contents` is then empty.
// Never throws.
int readRegularFile(const std::string& path, std::string& contents);

// readRegularFile, with `error` naming the file and saying why (for example
// "cannot open r.db: No such file or directory", "r.db is a directory",
// "r.db is not a regular file", "out of memory") when it returns false.
bool readWholeFile(const std::string& path, std::string& contents, std::string& error);

}  // namespace minidb
