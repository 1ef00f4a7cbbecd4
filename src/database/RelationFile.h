// The file of one relation, "r.db": the language's own statements, so that
// .read runs it as a script, closed by a line that lets a reader tell a
// complete, unchanged file from a cut or edited one.
//
//   CREATE TABLE r ( a INTEGER , b VARCHAR(8) ) PRIMARY KEY ( a ) ;
//   INSERT INTO r VALUES FROM ( 1 , "New York" ) ;
//   -- 1 tuple, checksum 0123456789abcdef
//
// The last line counts the INSERT lines and holds the FNV-1a 64-bit hash, in
// hex, of every byte before it. A value is quoted (with "" for a quote) when
// it would not read back as itself unquoted: when it is empty, holds
// whitespace or a quote, or holds one of ( ) , ;.
//
// The functions that build a text in memory throw std::bad_alloc when memory
// runs out, for the Database to turn into its "out of memory" error; those
// that touch files give that error themselves.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "storage/Relation.h"

namespace minidb {

// The CREATE TABLE statement of `relation`, as it would be typed: tokens
// separated by single blanks, with a PRIMARY KEY clause only where an
// attribute is flagged as key. No line end.
std::string createTableText(const Relation& relation);

// The whole file of `relation`: createTableText, one INSERT line per tuple in
// order and the checksum line, every line ended by "\n".
std::string relationFileText(const Relation& relation);

// Writes relationFileText(relation) to `path` through the atomic replacement
// of io/ReplaceFile.h, which replaces only a regular file. False, with
// `error` saying why, when it cannot, out of memory too: "cannot save r to
// r.db: No space left on device; the old r.db stays as it was", without the
// last clause when there was no file; "cannot save r: r.db is not a regular
// file" for a device or a FIFO, which is left alone.
bool saveRelationFile(const Relation& relation, const std::string& path, std::string& error);

// The relation named `name` that `text`, the contents of the file `path`
// (named in errors only), holds. The checksum line is checked first, then
// every statement; the relation's types, key flags, values and tuple order
// are those the file states. Nothing, with `error` saying what is wrong,
// when the text is not a complete, unchanged relation file, holds another
// relation than `name`, or a statement or value in it is not what the writer
// writes (the key itself is not checked here), and "out of memory" when the
// memory runs out.
std::optional<Relation> relationFromFileText(std::string_view text, const std::string& path,
                                             const std::string& name, std::string& error);

// relationFromFileText of the file at `path`; refused too when the file is
// missing, a directory or cannot be read.
std::optional<Relation> openRelationFile(const std::string& path, const std::string& name,
                                         std::string& error);

}  // namespace minidb
