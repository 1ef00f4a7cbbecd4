// CSV with a header line taken in as a new relation (the shell's .import).
//
// The header names the attributes; every further record is a tuple. A column
// with at least one cell, every cell of it an integer in canonical form (see
// isCanonicalInteger in types/Values.h), is INTEGER; any other column is VARCHAR(n), n the
// byte length of its longest cell and at least 1. No attribute is flagged as
// key, so the key is all attributes. A UTF-8 byte-order mark before the header
// is skipped.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "storage/Relation.h"

namespace minidb {

// The relation named `name` that `text` holds. Nothing, with `error`
// naming the record's line ("line 4: 2 fields where the header has 3"), when
// the text is not CSV, has no header line, the header is not a list of
// distinct valid names, a record has another number of fields than the
// header, a cell holds a line break or a NUL byte, or a tuple repeats an
// earlier one; "out of memory" when the memory runs out.
std::optional<Relation> relationFromCsv(std::string_view text, const std::string& name,
                                        std::string& error);

// relationFromCsv over the file at `path`; its errors are put after the
// file's name ("data.csv: line 4: ..."), as are those of reading the file.
std::optional<Relation> importCsvFile(const std::string& path, const std::string& name,
                                      std::string& error);

}  // namespace minidb
