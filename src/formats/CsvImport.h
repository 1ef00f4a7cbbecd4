// A CSV or TSV file with a header line taken in as a new relation (the
// shell's .import).
//
// The header names the attributes, each made valid (formats/ValidNames.h);
// every further record is a tuple, an empty unquoted CSV field or a TSV
// "\N" a NULL. NULL plays no part in the types: a column with at least one
// cell that is not NULL, every such cell an integer in canonical form (see isCanonicalInteger in
// types/Values.h), is INTEGER; else one whose cells are all plain decimal
// numbers that keep their digits as REALs (isImportableReal in
// types/Real.h) is REAL; any other column is VARCHAR(n), n the byte length
// of its longest cell and at least 1. No attribute is flagged as key,
// so the key is all attributes, and a tuple that repeats an earlier one is
// left out. A UTF-8 byte-order mark before the header and empty lines at the
// end of the text are skipped; an empty line elsewhere is a record of one
// empty field.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/Relation.h"

namespace minidb {

// The two formats .import reads: CSV as formats/Csv.h reads it, TSV as
// formats/Tsv.h does.
enum class TextFormat { kCsv, kTsv };

// The format of a file named `path` when nothing else says: TSV for a name
// ending in ".tsv" or ".tab" (in any case), CSV for any other.
TextFormat formatForFileName(std::string_view path);

// The relation named `name` that `text` holds in `format`. On success each
// renamed header name and the count of repeated tuples left out are added to
// `notices`, one line each:
//   column 3 "Airport Name" renamed Airport_Name
//   21 repeated rows left out
// Nothing, with `error` naming the record's line ("line 4: 2 fields where the
// header has 3"), when the text is malformed, has no header line, a record
// has another number of fields than the header, or a cell (of the header
// too) holds a line break or a NUL byte; "out of memory" when the memory
// runs out.
std::optional<Relation> relationFromText(std::string_view text, TextFormat format,
                                         const std::string& name, std::vector<std::string>& notices,
                                         std::string& error);

// relationFromText over `contents`, read from the file at `path`; its
// notices and errors are put after the file's name ("data.csv: line 4: ...").
std::optional<Relation> relationFromFileContents(const std::string& path, std::string_view contents,
                                                 TextFormat format, const std::string& name,
                                                 std::vector<std::string>& notices,
                                                 std::string& error);

// relationFromFileContents over the regular file at `path`, whose reading
// errors name it as well.
std::optional<Relation> importTextFile(const std::string& path, TextFormat format,
                                       const std::string& name, std::vector<std::string>& notices,
                                       std::string& error);

}  // namespace minidb
