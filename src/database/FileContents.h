// Reading a whole file into memory, for the files the database takes in
// (relation files, CSV).
#pragma once

#include <string>

namespace minidb {

// Reads the regular file at `path` into `contents`. False, with `error` naming
// the file and saying why (for example "cannot open r.db: No such file or
// directory", "r.db is a directory"), when it is missing, not a regular file
// or cannot be read.
bool readWholeFile(const std::string& path, std::string& contents, std::string& error);

}  // namespace minidb
