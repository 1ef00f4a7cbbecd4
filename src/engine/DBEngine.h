// DBEngine is the database engine: the table catalog, the command log and
// the relational-algebra operations.
//
// The catalog holds the engine's own copies of its tables, in order of
// creation; tables enter it only through createTable, and a table stays at
// one address for as long as it is in the catalog. The command log holds
// every statement line handed to storeCommands, unchanged and in order of
// arrival, as the bytes of the save file itself (each line followed by "\n"),
// so that it costs little more than the lines; save writes it to
// "savefile.txt" in the working directory.
//
// The algebra operations are const: they take their relations as arguments,
// never consult the catalog or the log, and return new relations that are
// registered nowhere (rename alone changes its argument in place). Each is
// an operation of engine/Algebra.h that prints its refusal.
//
// Tables are found by name through a hash index on the catalog, which a
// table assigned to through getTableFromName's pointer (and so perhaps
// renamed) makes the engine rebuild before its next look-up.
//
// There is one engine per run, handed to its users by reference: it can be
// neither copied nor moved. Not thread-safe.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "storage/Attribute.h"
#include "storage/Relation.h"

namespace minidb {

class DBEngine {
 public:
  DBEngine();
  DBEngine(const DBEngine&) = delete;
  DBEngine& operator=(const DBEngine&) = delete;
  DBEngine(DBEngine&&) = delete;
  DBEngine& operator=(DBEngine&&) = delete;

  // Appends `line`, unchanged, to the command log. When memory runs out
  // (std::bad_alloc) the log stays as it was.
  void storeCommands(std::string line);

  // Writes the whole command log to the file at `path`, one line per entry,
  // each ended by "\n", through replaceFile (io/ReplaceFile.h) as a stream:
  // a regular file is replaced only once the new one is completely written
  // and synced to disk; a device or a FIFO is written straight through.
  // Prints nothing; on failure the old file stays as it was, `error` is the
  // errno of the step that failed and false is returned.
  bool saveLog(const std::string& path, int& error) const;

  // saveLog to "savefile.txt" in the working directory; on failure prints
  // "Failure to save: savefile.txt could not be written.\n" and returns false.
  bool save();

  // Append a table to the catalog: one without attributes, one made of the
  // given attributes (their cells become its tuples), or a copy of `relation`.
  void createTable(std::string tableName);
  void createTable(std::string tableName, std::vector<Attribute> attributes);
  void createTable(Relation relation);

  // Removes the first table named `tableName` from the catalog; false when
  // there is none. The other tables keep their order.
  bool dropTable(const std::string& tableName);

  // A copy of the whole catalog, in order of creation.
  std::vector<Relation> getRelations() const;

  // The catalog's own first table named `tableName`, or nullptr when there is
  // none. Changes made through the result change the catalog. The pointer
  // stays valid while the table is in the catalog, however many tables are
  // created after it.
  Relation* getTableFromName(const std::string& tableName);
  const Relation* getTableFromName(const std::string& tableName) const;

  // The tuples of `relation` whose cell in the first attribute named
  // `attributeName` equals `value`, under the name "TEMP".
  Relation selection(std::string attributeName, std::string value, Relation relation) const;

  // The attributes of `relation` named in `attributeNames`, in the order of
  // that list, under the relation's name followed by " Projection".
  Relation projection(std::vector<std::string> attributeNames, Relation relation) const;

  // The relational product under the name `tableName`: the attributes of
  // `first` then those of `second`; for each tuple of `first`, in order, each
  // tuple of `second`, in order, their concatenation. A product of more than
  // 2147483647 tuples cannot be counted: it is refused with a message and
  // holds the attributes and no tuples.
  Relation product(std::string tableName, Relation first, Relation second) const;

  // Gives attribute i of `relation` the name newNames[i], provided the lists
  // have equal lengths and oldNames is exactly the relation's attribute names
  // in order; otherwise prints why and changes nothing.
  void rename(Relation& relation, std::vector<std::string> oldNames,
              std::vector<std::string> newNames) const;

  // `first` followed by each tuple of `second` that equals no tuple before it.
  // Relations whose attribute names differ are refused: a message is printed
  // and `first` is returned unchanged.
  Relation setUnion(Relation first, Relation second) const;

  // The tuples of `first`, in order and with duplicates, that equal no tuple
  // of `second`; refused like setUnion.
  Relation setDifference(Relation first, Relation second) const;

  // The tuples of `first`, in order and with duplicates, that equal some
  // tuple of `second`; refused like setUnion.
  Relation setIntersection(Relation first, Relation second) const;

  // The natural join under the name of `left`: the attributes of `left`,
  // then those of `right` whose names `left` lacks; for each tuple of
  // `left`, in order, each tuple of `right` that agrees with it on every
  // attribute named alike, in order. Shared attributes are compared cell by
  // cell as text and keep the left's type and key flag; with no name in
  // common the join is the product. Expected time in proportion to the
  // inputs' cells plus the result's. A join of more than 2147483647 tuples
  // cannot be counted: it is refused with a message and holds the
  // attributes and no tuples.
  Relation naturalJoin(Relation left, Relation right) const;

  // `relation` with each tuple kept only where no equal tuple stands before
  // it, in order; name and attributes stay. Expected time in proportion to
  // its cells.
  Relation removeDuplicates(Relation relation) const;

 private:
  // Each table on a heap of its own, so that neither creating nor dropping a
  // table moves the others.
  std::vector<std::unique_ptr<Relation>> relations;
  // The logged lines, each followed by "\n".
  std::string commandLog;

  // The index is current while tableNameChanges, to which every table of
  // the catalog adds its changes of name, stays at indexedAtChange; it maps
  // each name to the first table bearing it.
  void indexTables() const;
  mutable std::unordered_map<std::string, const Relation*> tablesByName;
  mutable bool indexed = false;
  mutable std::uint64_t indexedAtChange = 0;
  std::uint64_t tableNameChanges = 0;
  // Whether two tables may share a name: dropping a table then leaves the
  // index to be rebuilt, since the next one of its name takes its place.
  mutable bool namesRepeat = false;
};

}  // namespace minidb
