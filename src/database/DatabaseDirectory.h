// A database directory on disk, through a FileSystem (io/FileSystem.h):
//
//   manifest       which files make the database: the format version, the
//                  checkpoint's generation, the journal's name, and per
//                  relation, in order of creation, its name and its file;
//                  replaced in one step, which is what switches a checkpoint
//   NAME-G.rel     relation NAME as of the checkpoint of generation G
//                  (database/RelationSnapshot.h)
//   journal-G      the changes since checkpoint G (database/Journal.h)
//   lock           locked while the database is open, holding the process id
//
// It reads the directory back at open, appends and syncs the journal's
// records, and writes checkpoints; carrying the records out is the
// database's. After a failed sync it refuses every further write.
//
// Internal to the database layer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "database/Journal.h"
#include "database/RelationSnapshot.h"
#include "io/FileSystem.h"
#include "storage/Relation.h"

namespace minidb {

// A relation of the catalog as a checkpoint writes it.
struct CatalogRelation {
  const Relation* relation = nullptr;
  std::vector<int> keyColumns;
};

class DatabaseDirectory {
 public:
  // What the directory holds: the relations of the last checkpoint and the
  // journal's records after it.
  struct Contents {
    std::vector<StoredRelation> relations;
    std::vector<JournalBatch> batches;
    // Said when the journal's last record was dropped; empty otherwise.
    std::string notice;
  };

  DatabaseDirectory(FileSystem& files, std::string path, std::uint64_t checkpointBytes);
  DatabaseDirectory(const DatabaseDirectory&) = delete;
  DatabaseDirectory& operator=(const DatabaseDirectory&) = delete;

  // Locks the directory, creates a database in it when it is missing or
  // empty, and reads it. False, with `error` set, when it cannot.
  bool open(Contents& contents, std::string& error);
  // Reads the files again, as open did (to bring memory back to what is on
  // disk after a write failed).
  bool reread(Contents& contents, std::string& error);

  // Appends `batch` as one record and syncs it. False, with `error` set,
  // when it cannot: the journal is then cut back to what it was, and after
  // a failed sync the directory refuses every further write.
  bool append(const JournalBatch& batch, std::string& error);

  // Whether the journal has grown past the point where it is folded in.
  bool wantsCheckpoint() const;
  // Whether anything was appended since the last checkpoint.
  bool changedSinceCheckpoint() const { return journalSize > journalStart; }
  // Writes the catalog's relations, only those changed since the last
  // checkpoint, and a new empty journal, then switches the manifest to them.
  bool checkpoint(const std::vector<CatalogRelation>& relations, std::string& error);

  // Why the directory refuses writes after a failed sync; empty while it
  // accepts them.
  const std::string& brokenBy() const { return broken; }
  const std::string& path() const { return directory; }

  // Writes `relations` as a new database into the directory `path`, which
  // must be missing or empty; on failure what was written is removed.
  // Returns the error, empty on success.
  static std::string create(FileSystem& files, const std::string& path,
                            const std::vector<CatalogRelation>& relations);

 private:
  struct KeptRelation {
    std::string name;
    std::string file;
    std::uint64_t size = 0;
    // The relation as written, sharing its cells with the catalog's until
    // the catalog's changes.
    Relation relation{""};
    std::vector<int> keyColumns;
  };

  bool lockAndPrepare(bool& fresh, std::string& error);
  bool readContents(Contents& contents, std::string& error);
  bool writeCheckpoint(const std::vector<CatalogRelation>& relations, std::uint64_t generation,
                       std::vector<KeptRelation>& written, std::string& error);
  std::string file(const std::string& name) const { return directory + "/" + name; }
  void removeStrayFiles();

  FileSystem& files;
  std::string directory;
  std::uint64_t checkpointBytes;
  std::unique_ptr<DirectoryLock> lock;
  std::unique_ptr<AppendFile> journal;
  std::uint64_t generation = 0;
  std::uint64_t journalStart = 0;
  std::uint64_t journalSize = 0;
  std::uint64_t nextCheckpointAt = 0;
  std::vector<KeptRelation> kept;
  std::string broken;
};

}  // namespace minidb
