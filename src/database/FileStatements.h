// Carrying out SAVE, OPEN and CLOSE: a relation named r lives in the file
// "r.db" of the working directory, in the format of formats/RelationFile.h.
// A relation name is a valid name (a letter or "_", then letters, digits or
// "_"), so the file it names never lies outside the working directory.
//
// Internal to the database layer.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/Catalog.h"
#include "grammar/Statement.h"
#include "storage/Relation.h"

namespace minidb {

// The file a relation named `name` is saved in: "name.db".
std::string relationFilePath(const std::string& name);

// The relation named `name` that `text`, the contents of the file `path`
// (named in errors only), holds: its statements (formats/RelationFile.h)
// carried out aside, the CREATE TABLE checked as the statement is and every
// value as INSERT checks it. The relation's types, key flags, values and
// tuple order are those the file states. Nothing, with `error` saying what
// is wrong, when the text is not a complete, unchanged relation file, holds
// another relation than `name`, or a statement or value in it is not what
// the writer writes (the key itself is not checked here), and "out of
// memory" when the memory runs out. Where `keyColumns` is given, it
// receives the key attributes' positions in the order the file gives them.
// Where `notices` is given, it receives a line for each attribute renamed
// because its name has become a keyword since the file was written.
std::optional<Relation> relationFromFileText(std::string_view text, const std::string& path,
                                             const std::string& name, std::string& error,
                                             std::vector<int>* keyColumns = nullptr,
                                             std::vector<std::string>* notices = nullptr);

// relationFromFileText of the file at `path`; refused too when the file is
// missing, a directory or cannot be read.
std::optional<Relation> openRelationFile(const std::string& path, const std::string& name,
                                         std::string& error, std::vector<int>* keyColumns = nullptr,
                                         std::vector<std::string>* notices = nullptr);

// SAVE r ;  writes r to "r.db", replacing the file as a whole; on failure the
//           old file stays as it was.
// OPEN r ;  reads "r.db" aside and enters the relation (enterRelation,
//           database/RelationStatements.h) only when the whole file has
//           been read and checked; refused when r exists.
// CLOSE r ; SAVE r ; then removes r from the catalog; r stays when the save
//           fails.
// False, with `error` saying why, when the statement is refused; the
// catalog is then unchanged.
// OPEN's renames go to `notices`, where given.
bool carryOutFileStatement(Catalog& catalog, const FileStatement& statement, std::string& error,
                           std::vector<std::string>* notices = nullptr);

}  // namespace minidb
