// A relation as SQL that other databases load (the shell's .dump): standard
// CREATE TABLE and INSERT statements, which the sqlite3 shell reads as they
// are. relationAsSql throws std::bad_alloc when memory runs out, for the
// Database to turn into its "out of memory" error. Some names load into
// SQLite wrongly or not at all; sqliteNameWarnings says which, and prints
// nothing: the caller decides where the warnings go.
#pragma once

#include <string>
#include <vector>

#include "storage/Relation.h"

namespace minidb {

// One CREATE TABLE statement, then one INSERT per tuple in order, each on a
// line of its own ended by "\n". Names stand in double quotes; INTEGER
// becomes BIGINT, REAL DOUBLE PRECISION and VARCHAR(n) stays VARCHAR(n); the
// key attributes form the PRIMARY KEY, or, where none is flagged, all
// attributes are UNIQUE together. Numbers are written bare, text in single
// quotes with '' for a quote.
std::string relationAsSql(const Relation& relation);

// One sentence, without "warning: ", for each name in `relations` that the
// sqlite3 shell would refuse or confuse: a relation named "sqlite_..." in any
// case (SQLite keeps those names for itself), and a relation, or an
// attribute within its relation, whose name equals an earlier one but for
// the case of ASCII letters (SQLite takes the two for one name). In the
// order of `relations`, linear in the number of names. Throws
// std::bad_alloc when memory runs out.
std::vector<std::string> sqliteNameWarnings(const std::vector<const Relation*>& relations);

}  // namespace minidb
