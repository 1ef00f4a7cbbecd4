// A relation written out as text for other tools: CSV (the shell's .mode csv
// and .export) and tab-separated values (.mode tsv). Both start with a line of
// the attribute names, then hold one line per tuple in order, and no count.
//
// The functions that build a text in memory throw std::bad_alloc when memory
// runs out, for the Database to turn into its "out of memory" error; those
// that touch files give that error themselves.
#pragma once

#include <string>

#include "storage/Relation.h"

namespace minidb {

// The relation as RFC 4180 CSV: fields quoted when they hold a comma, a quote
// or a line break (formats/Csv.h), every record ended by CRLF. A record of a
// single empty field is written as "" so that it is not a blank line.
// relationFromCsv of the text gives back the same names and tuples.
std::string relationAsCsv(const Relation& relation);

// The relation as tab-separated values, each line ended by "\n". In names and
// cells a tab is written as \t, a line break (LF) as \n and a backslash as \\.
std::string relationAsTsv(const Relation& relation);

// Writes relationAsCsv(relation) to `path` through the atomic replacement of
// io/ReplaceFile.h. False, with `error` saying why ("cannot write out.csv:
// Permission denied", or "out of memory"), when it cannot; the old file then
// stays as it was.
bool exportCsvFile(const Relation& relation, const std::string& path, std::string& error);

}  // namespace minidb
