// The file of one relation, "r.db": the language's own statements, so that
// .read runs it as a script, opened by a line naming the format's version
// and closed by a line that lets a reader tell a complete, unchanged file
// from a cut or edited one.
//
//   -- minidb relation file 2
//   CREATE TABLE r ( a INTEGER , b VARCHAR(8) ) PRIMARY KEY ( a ) ;
//   INSERT INTO r VALUES FROM ( 1 , "New York" ) ;
//   -- 1 tuple, checksum 0123456789abcdef
//
// The last line counts the INSERT lines and holds the FNV-1a 64-bit hash, in
// hex, of every byte before it. A value is quoted (with "" for a quote) when
// it would not read back as itself unquoted: when it is empty, is the text
// NULL, begins with "--", holds whitespace or a quote, or holds one of
// ( ) , ;. A NULL cell is the keyword NULL, unquoted.
//
// A file without the version line was written before it: one statement a
// line, with no comments, so that a value such as --x is a text; it is read
// by those rules. A file of a later version is refused.
//
// The functions that build a text in memory throw std::bad_alloc when memory
// runs out, for the Database to turn into its "out of memory" error; those
// that touch files give that error themselves.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/Statement.h"
#include "storage/Relation.h"

namespace minidb {

// The CREATE TABLE statement of `relation`, as it would be typed: tokens
// separated by single blanks, with a PRIMARY KEY clause only where an
// attribute is flagged as key. No line end.
// `keyColumns` lists the key attributes' positions in the order the key was
// given; empty, the clause names them in the order of the attributes.
std::string createTableText(const Relation& relation, const std::vector<int>& keyColumns = {});

// The whole file of `relation`: createTableText, one INSERT line per tuple in
// order and the checksum line, every line ended by "\n".
std::string relationFileText(const Relation& relation, const std::vector<int>& keyColumns = {});

// Writes relationFileText(relation) to `path` through the atomic replacement
// of io/ReplaceFile.h, which replaces only a regular file. False, with
// `error` saying why, when it cannot, out of memory too: "cannot save r to
// r.db: No space left on device; the old r.db stays as it was", without the
// last clause when there was no file; "cannot save r: r.db is not a regular
// file" for a device or a FIFO, which is left alone.
bool saveRelationFile(const Relation& relation, const std::string& path, std::string& error,
                      const std::vector<int>& keyColumns = {});

// Reads the statements of a relation file in order, checking what makes the
// file's shape: the checksum line first, then one CREATE TABLE statement of
// the relation expected, then INSERT statements into it of one value per
// attribute, as many as the checksum line counts. What the statements
// declare and hold (names, types, values, the key) is the reader's caller's
// to check, as it carries them out.
//
// Errors name the file: "r.db is not a complete, unchanged save of r: ..."
// for a file cut short or edited, "r.db: line 3: ..." for a line that is not
// what the writer writes. Memory running out throws std::bad_alloc.
class RelationFileReader {
 public:
  // A reader of `text`, the contents of the file `path` (named in errors
  // only), which is to hold the relation `name`. `text` must outlive it.
  RelationFileReader(std::string_view text, std::string path, std::string name);

  // Checks the checksum line, then reads the first line. False, with
  // `error` saying why, when the text is not a complete, unchanged relation
  // file or its first line is not the CREATE TABLE statement of `name`.
  bool readCreate(std::string& error);

  // The CREATE TABLE statement that readCreate read.
  const CreateStatement& create() const { return createStatement; }

  // How many tuples the checksum line counts, bounded by what a text of
  // this length can hold, so that room made for them is never out of
  // proportion to the file.
  std::size_t expectedTuples() const;

  enum class Next { kTuple, kEnd, kRefused };
  // Reads the next INSERT line after readCreate: kTuple with `values`
  // pointing to its values, one per attribute, which the caller may move
  // from until the next call; kEnd when there is none left and the file
  // held as many as its checksum line counts; kRefused, with `error` saying
  // why, otherwise.
  Next readTuple(std::vector<Token>*& values, std::string& error);

  // `message` as the error of the line read last ("r.db: line 3: ...").
  std::string lineError(const std::string& message) const;

 private:
  // Reads the next line of the body into `statement`; false, with `error`
  // set, when it is not a statement.
  bool readNextLine(std::string& error);
  // `problem` as the error of a file that is cut short or edited.
  std::string damaged(const std::string& problem) const;

  std::string_view text;
  std::string path;
  std::string name;
  std::string_view body;  // the text before the checksum line
  // Whether the file predates the version line, and is read by its rules.
  bool firstVersion = false;
  std::size_t countedTuples = 0;
  std::size_t tuplesRead = 0;
  std::size_t at = 0;  // where the next line of the body starts
  int lineNumber = 0;
  // The line read last, and its statement, which lends its storage to the
  // next line's.
  std::string line;
  Statement statement;
  CreateStatement createStatement;
};

}  // namespace minidb
