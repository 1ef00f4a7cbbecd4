// Carrying out SAVE, OPEN and CLOSE: a relation named r lives in the file
// "r.db" of the working directory, in the format of database/RelationFile.h.
// A relation name is a valid name (a letter or "_", then letters, digits or
// "_"), so the file it names never lies outside the working directory.
//
// Internal to the database layer.
#pragma once

#include <string>

#include "database/Catalog.h"
#include "grammar/Statement.h"

namespace minidb {

// The file a relation named `name` is saved in: "name.db".
std::string relationFilePath(const std::string& name);

// SAVE r ;  writes r to "r.db", replacing the file as a whole; on failure the
//           old file stays as it was.
// OPEN r ;  reads "r.db" aside and enters the relation (enterRelation,
//           database/RelationStatements.h) only when the whole file has
//           been read and checked; refused when r exists.
// CLOSE r ; SAVE r ; then removes r from the catalog; r stays when the save
//           fails.
// False, with `error` saying why, when the statement is refused; the
// catalog is then unchanged.
bool carryOutFileStatement(Catalog& catalog, const FileStatement& statement, std::string& error);

}  // namespace minidb
