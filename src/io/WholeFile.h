// Reading a whole file into memory, for the files the database takes in
// (relation files, CSV).
#pragma once

#include <string>

namespace minidb {

// The error of a file operation that ran out of memory. The file functions
// of this layer catch std::bad_alloc and give this error instead.
inline constexpr const char* kOutOfMemoryError = "out of memory";

// Reads the regular file at `path` into `contents`. False, with `error` naming
// the file and saying why (for example "cannot open r.db: No such file or
// directory", "r.db is a directory"), when it is missing, not a regular file
// or cannot be read.
bool readWholeFile(const std::string& path, std::string& contents, std::string& error);

}  // namespace minidb
