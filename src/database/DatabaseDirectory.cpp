/*
 * Keeps relations on disk in one directory: a manifest names the current generation, its journal
 * and one file per relation. Opening locks the directory, makes an empty database if there is no
 * manifest, and reads back the relations together with the journal batches written since.
 * Appending adds synced records to the journal; a checkpoint writes the changed relations and an
 * empty journal under the next generation, then switches over by replacing the manifest. `kept`
 * remembers what each relation file holds, so unchanged ones are reused. Appends and checkpoints
 * need a successful open first, and both are refused once `broken` is set.
 */
#include "database/DatabaseDirectory.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include "database/StoredBytes.h"
#include "io/FileError.h"
#include "types/Interruption.h"

namespace minidb {

namespace {

constexpr std::string_view kManifestMagic = "minidbM\n";
constexpr const char* kManifest = "manifest";
constexpr const char* kLock = "lock";
constexpr std::string_view kJournalPrefix = "journal-";
constexpr std::string_view kRelationSuffix = ".rel";

std::string journalName(std::uint64_t generation) {
  return std::string(kJournalPrefix) + std::to_string(generation);
}

// Relation "dogs" at generation 3 gives "dogs-3.rel". Because the generation is part of the name,
// a checkpoint writes beside the file the current manifest names, not over it.
std::string relationFileName(const std::string& relation, std::uint64_t generation) {
  return relation + "-" + std::to_string(generation) + std::string(kRelationSuffix);
}

// A name this directory's own files may have: a database directory holding
// only such files (left by a crash while it was made) counts as empty.
bool isOwnFileName(const std::string& name) {
  return name == kLock || name == kManifest || name.starts_with(kJournalPrefix) ||
         name.ends_with(kRelationSuffix) || name.starts_with(std::string(kManifest) + ".tmp.");
}

std::string systemError(const std::string& what, const std::string& path, int error) {
  return what + " " + path + ": " + fileErrorText(error);
}

// The root of the database: a relation file or journal that it does not name is not part of the
// data. `generation` must equal the one in the journal's own header.
struct Manifest {
  std::uint64_t generation = 0;
  std::string journal;
  struct Entry {
    std::string name;
    std::string file;
    std::uint64_t size = 0;
  };
  std::vector<Entry> relations;
};

// Layout: magic, format, generation, journal name, relation count, then name, file and size for
// each relation, and last a checksum. readManifest takes the fields in the same order, so the two
// must change together.
std::string manifestBytes(const Manifest& manifest) {
  std::string out(kManifestMagic);
  putU32(out, kDirectoryFormat);
  putU64(out, manifest.generation);
  putString(out, manifest.journal);
  putU32(out, static_cast<std::uint32_t>(manifest.relations.size()));
  for (const Manifest::Entry& entry : manifest.relations) {
    putString(out, entry.name);
    putString(out, entry.file);
    putU64(out, entry.size);
  }
  // The checksum is computed before it is appended, so it covers every byte ahead of it, the magic
  // included.
  putU32(out, crc32(out));
  return out;
}

enum class ManifestRead { kRead, kForeign, kNewer, kDamaged };

// `version` is set once the magic matches, so that the caller can name it on kNewer. `manifest`
// may be partly filled on kDamaged and is to be used only on kRead.
ManifestRead readManifest(std::string_view bytes, Manifest& manifest, std::uint32_t& version) {
  if (bytes.substr(0, kManifestMagic.size()) != kManifestMagic) return ManifestRead::kForeign;
  ByteReader head(bytes.substr(kManifestMagic.size()));
  version = head.u32();
  if (head.failed()) return ManifestRead::kDamaged;
  // Decided before the checksum and the remaining fields are looked at, since a newer format may
  // arrange them differently; such a file is then reported as newer, not as damaged.
  if (version > kDirectoryFormat) return ManifestRead::kNewer;
  // The 8 bytes are the format and the checksum, 4 each. With the 8-byte magic that makes at least
  // 16, which keeps the substr calls below in range.
  if (bytes.size() < kManifestMagic.size() + 8) return ManifestRead::kDamaged;
  const std::string_view body = bytes.substr(0, bytes.size() - 4);
  ByteReader check(bytes.substr(bytes.size() - 4));
  if (check.u32() != crc32(body) || version == 0) return ManifestRead::kDamaged;
  ByteReader reader(body.substr(kManifestMagic.size() + 4));
  manifest.generation = reader.u64();
  manifest.journal = std::string(reader.string());
  const std::uint32_t count = reader.u32();
  // An entry takes more than one byte, so a count above the bytes left cannot be true. This bounds
  // the loop by the size of the file.
  if (reader.failed() || count > reader.remaining()) return ManifestRead::kDamaged;
  for (std::uint32_t i = 0; i < count; ++i) {
    Manifest::Entry entry;
    entry.name = std::string(reader.string());
    entry.file = std::string(reader.string());
    entry.size = reader.u64();
    manifest.relations.push_back(std::move(entry));
  }
  // Reads past the end inside the loop are caught here, as are bytes left over after the last
  // entry.
  if (reader.failed() || !reader.atEnd()) return ManifestRead::kDamaged;
  // Every file it names lies inside the directory.
  const auto plain = [](const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
  };
  if (!plain(manifest.journal)) return ManifestRead::kDamaged;
  for (const Manifest::Entry& entry : manifest.relations) {
    if (!plain(entry.file)) return ManifestRead::kDamaged;
  }
  return ManifestRead::kRead;
}

// Whether `relation` is, attribute for attribute and cell for cell, the one
// `kept` was made from.
bool unchanged(const Relation& relation, const std::vector<int>& keyColumns, const Relation& kept,
               const std::vector<int>& keptKey) {
  // Attributes are compared by position, so a reordered relation counts as changed. Answering
  // false costs only a rewrite; answering true wrongly would leave a stale file in the next
  // manifest.
  const std::vector<Attribute>& now = relation.attributeList();
  const std::vector<Attribute>& then = kept.attributeList();
  if (now.size() != then.size() || keyColumns != keptKey) return false;
  for (std::size_t i = 0; i < now.size(); ++i) {
    if (now[i].getName() != then[i].getName() || now[i].getType() != then[i].getType() ||
        now[i].isKey() != then[i].isKey() || !now[i].sharesCellsWith(then[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace

// Touches nothing on disk. `bytes` is the lower bound of the journal size that calls for a
// checkpoint; larger relations raise it.
DatabaseDirectory::DatabaseDirectory(FileSystem& fileSystem, std::string path, std::uint64_t bytes)
    : files(fileSystem), directory(std::move(path)), checkpointBytes(bytes) {}

// Looks at the directory's contents before locking, so a directory that belongs to something else
// is refused without a lock being taken in it. `fresh` is set only on success.
bool DatabaseDirectory::lockAndPrepare(bool& fresh, std::string& error) {
  int failure = files.checkDirectory(directory);
  if (failure == ENOENT) {
    failure = files.createDirectory(directory);
    if (failure != 0) {
      error = systemError("cannot create", directory, failure);
      return false;
    }
  } else if (failure == ENOTDIR) {
    error = directory + " is not a directory";
    return false;
  } else if (failure != 0) {
    error = systemError("cannot open", directory, failure);
    return false;
  }
  std::vector<std::string> names;
  failure = files.listDirectory(directory, names);
  if (failure != 0) {
    error = systemError("cannot read", directory, failure);
    return false;
  }
  // An empty directory passes, as all_of holds for no names. Once a manifest is present, files of
  // other kinds are tolerated.
  const bool hasManifest = std::find(names.begin(), names.end(), kManifest) != names.end();
  if (!hasManifest && !std::all_of(names.begin(), names.end(), isOwnFileName)) {
    error = directory + " is not a minidb database";
    return false;
  }
  pid_t holder = 0;
  failure = files.lock(file(kLock), lock, holder);
  if (failure == EWOULDBLOCK) {
    error = directory + " is in use by process " + std::to_string(holder);
    return false;
  }
  if (failure != 0) {
    error = systemError("cannot lock", directory, failure);
    return false;
  }
  fresh = !hasManifest;
  return true;
}

// A fresh directory is first filled with an empty database and then read like an existing one, so
// both take the same path. Failing after the lock is taken lets it go again.
bool DatabaseDirectory::open(Contents& contents, std::string& error) {
  bool fresh = false;
  if (!lockAndPrepare(fresh, error)) return false;
  if (fresh) {
    error = create(files, directory, {});
    if (!error.empty()) {
      lock.reset();
      return false;
    }
  }
  if (!readContents(contents, error)) {
    lock.reset();
    return false;
  }
  // Must follow readContents, which sets the `kept` and `generation` that decide which files are
  // in use.
  removeStrayFiles();
  return true;
}

// Starts over from what is on disk while the lock stays held; the journal is closed first because
// readContents opens it anew.
bool DatabaseDirectory::reread(Contents& contents, std::string& error) {
  journal.reset();
  return readContents(contents, error);
}

// Hands out the relations as of the last checkpoint and, separately, the batches journaled since;
// it applies none of them itself.
bool DatabaseDirectory::readContents(Contents& contents, std::string& error) {
  const auto damaged = [this, &error](const std::string& name, const std::string& why) {
    error = file(name) + " is damaged" + (why.empty() ? "" : " (" + why + ")");
    return false;
  };
  std::string bytes;
  int failure = files.readFile(file(kManifest), bytes);
  if (failure != 0) {
    error = systemError("cannot read", file(kManifest), failure);
    return false;
  }
  Manifest manifest;
  std::uint32_t version = 0;
  switch (readManifest(bytes, manifest, version)) {
    case ManifestRead::kRead:
      break;
    case ManifestRead::kForeign:
      error = directory + " is not a minidb database";
      return false;
    case ManifestRead::kNewer:
      error = directory + " was written by a newer minidb (format " + std::to_string(version) + ")";
      return false;
    case ManifestRead::kDamaged:
      return damaged(kManifest, "");
  }
  contents = Contents{};
  kept.clear();
  for (const Manifest::Entry& entry : manifest.relations) {
    bytes.clear();
    failure = files.readFile(file(entry.file), bytes);
    if (failure != 0) {
      error = systemError("cannot read", file(entry.file), failure);
      return false;
    }
    // The name inside the file must match the manifest's, so an intact file standing in another's
    // place is refused too.
    std::optional<StoredRelation> stored = readRelationFile(bytes);
    if (!stored || stored->relation.getTableName() != entry.name) return damaged(entry.file, "");
    // Copied before the next statement moves `stored` away. This copy is what a later checkpoint
    // compares against.
    kept.push_back({entry.name, entry.file, bytes.size(), stored->relation, stored->keyColumns});
    contents.relations.push_back(std::move(*stored));
  }
  bytes.clear();
  failure = files.readFile(file(manifest.journal), bytes);
  if (failure != 0) {
    error = systemError("cannot read", file(manifest.journal), failure);
    return false;
  }
  JournalScan scan = scanJournal(bytes);
  // A journal of another generation continues from other relation files, so its batches must not
  // be used with these.
  if (scan.outcome == JournalScan::Outcome::kDamaged || scan.generation != manifest.generation) {
    return damaged(manifest.journal, scan.why);
  }
  failure = files.openAppend(file(manifest.journal), false, journal);
  // Cuts off an incomplete tail so that new records follow the last whole one: with 500 bytes read
  // and 460 whole, the file is cut to 460 and synced.
  if (failure == 0 && scan.wholeLength < bytes.size()) {
    failure = journal->truncate(scan.wholeLength);
    if (failure == 0) failure = journal->sync();
  }
  if (failure != 0) {
    error = systemError("cannot open", file(manifest.journal), failure);
    return false;
  }
  if (scan.outcome == JournalScan::Outcome::kTailDropped) {
    contents.notice = file(manifest.journal) + ": " + scan.why + "; it was dropped";
  }
  contents.batches = std::move(scan.batches);
  generation = manifest.generation;
  journalStart = journalHeader(generation).size();
  journalSize = scan.wholeLength;
  std::uint64_t relationBytes = 0;
  for (const KeptRelation& relation : kept) relationBytes += relation.size;
  // The journal has to outgrow both bounds: with checkpointBytes at 1000 and relation files of 300
  // and 900 bytes, the threshold is 1200.
  nextCheckpointAt = std::max(checkpointBytes, relationBytes);
  return true;
}

// Clears what an unfinished checkpoint left behind: at generation 5, an unused "journal-6" or
// "dogs-6.rel" goes. Errors are ignored, since a leftover file is not read and the next open tries
// again.
void DatabaseDirectory::removeStrayFiles() {
  std::vector<std::string> names;
  if (files.listDirectory(directory, names) != 0) return;
  const std::string current = journalName(generation);
  for (const std::string& name : names) {
    const bool ownData = name.starts_with(kJournalPrefix) || name.ends_with(kRelationSuffix);
    const bool used =
        name == current || std::any_of(kept.begin(), kept.end(),
                                       [&name](const KeptRelation& k) { return k.file == name; });
    if (ownData && !used) files.removeFile(file(name));
  }
}

// Returns true only once the record is synced. `journalSize` moves forward only then, so it marks
// the end of the last good record and is where a failed append is cut back to.
bool DatabaseDirectory::append(const JournalBatch& batch, std::string& error) {
  if (!broken.empty()) {
    error = broken;
    return false;
  }
  const std::string path = file(journalName(generation));
  std::string record;
  try {
    // The whole record is built before anything is written, so running out of memory here leaves
    // the journal as it was.
    record = journalRecord(batch);
  } catch (const std::bad_alloc&) {
    error = "out of memory";
    return false;
  }
  int failure = journal->append(record);
  if (failure != 0) {
    error = systemError("cannot write", path, failure);
    // A failed write may have left part of the record. If the cut succeeds, later appends can go
    // on; if not, they would land behind a torn record, so `broken` stops them.
    const int cut = journal->truncate(journalSize);
    if (cut != 0)
      broken = "the database cannot be written: " + systemError("cannot cut back", path, cut) +
               "; reopen it";
    return false;
  }
  failure = journal->sync();
  if (failure != 0) {
    // What reached the disk is unknown: the record is cut away as far as
    // the system still lets us, and nothing more is written.
    journal->truncate(journalSize);
    broken = "the database cannot be written: " + systemError("cannot sync", path, failure) +
             "; reopen it";
    error = broken;
    return false;
  }
  journalSize += record.size();
  return true;
}

// Only reports; append does not start a checkpoint, so the caller has to ask and then call
// checkpoint.
bool DatabaseDirectory::wantsCheckpoint() const { return journalSize > nextCheckpointAt; }

// Fills `written` with one entry per relation, reused or new. On failure it holds those done so
// far, which checkpoint needs for its clean-up.
bool DatabaseDirectory::writeCheckpoint(const std::vector<CatalogRelation>& relations,
                                        std::uint64_t next, std::vector<KeptRelation>& written,
                                        std::string& error) {
  for (const CatalogRelation& entry : relations) {
    const std::string name = entry.relation->getTableName();
    const auto old = std::find_if(kept.begin(), kept.end(),
                                  [&name](const KeptRelation& k) { return k.name == name; });
    if (old != kept.end() &&
        unchanged(*entry.relation, entry.keyColumns, old->relation, old->keyColumns)) {
      // The entry keeps its old file name, so a manifest of generation 7 may well name
      // "dogs-3.rel".
      written.push_back(*old);
      continue;
    }
    const std::string bytes = relationFileBytes(*entry.relation, entry.keyColumns);
    const std::string fileName = relationFileName(name, next);
    const int failure = files.replaceFile(file(fileName), bytes);
    if (failure != 0) {
      error = systemError("cannot write", file(fileName), failure);
      return false;
    }
    written.push_back({name, fileName, bytes.size(), *entry.relation, entry.keyColumns});
  }
  return true;
}

// `relations` must already include every batch appended so far, because the new journal starts
// without any. Until the manifest is replaced, the old one and the files it names stay untouched.
bool DatabaseDirectory::checkpoint(const std::vector<CatalogRelation>& relations,
                                   std::string& error) {
  if (!broken.empty()) {
    error = broken;
    return false;
  }
  const std::uint64_t next = generation + 1;
  std::vector<KeptRelation> written;
  std::unique_ptr<AppendFile> newJournal;
  const std::string journalPath = file(journalName(next));
  const auto giveUp = [this, &written, &journalPath, &newJournal]() {
    newJournal.reset();
    files.removeFile(journalPath);
    for (const KeptRelation& k : written) {
      // `written` also holds reused entries, whose files the current manifest still names; those
      // must survive a failed checkpoint.
      const bool old = std::any_of(kept.begin(), kept.end(),
                                   [&k](const KeptRelation& o) { return o.file == k.file; });
      if (!old) files.removeFile(file(k.file));
    }
    // Tried again once the journal has grown as much again.
    nextCheckpointAt = std::max(nextCheckpointAt, journalSize) * 2;
    return false;
  };
  try {
    if (!writeCheckpoint(relations, next, written, error)) return giveUp();
    const std::string header = journalHeader(next);
    int failure = files.openAppend(journalPath, true, newJournal);
    if (failure == 0) failure = newJournal->append(header);
    if (failure == 0) failure = newJournal->sync();
    // The new files' directory entries must be on disk before a manifest that names them is.
    if (failure == 0) failure = files.syncDirectory(directory);
    if (failure != 0) {
      error = systemError("cannot write", journalPath, failure);
      return giveUp();
    }
    Manifest manifest;
    manifest.generation = next;
    manifest.journal = journalName(next);
    std::uint64_t relationBytes = 0;
    for (const KeptRelation& k : written) {
      manifest.relations.push_back({k.name, k.file, k.size});
      relationBytes += k.size;
    }
    failure = files.replaceFile(file(kManifest), manifestBytes(manifest));
    if (failure != 0) {
      // The switch may or may not have reached the disk.
      broken = "the database cannot be written: " +
               systemError("cannot write", file(kManifest), failure) + "; reopen it";
      // Neither generation's files are removed, because either manifest may be the one found at
      // the next open.
      error = broken;
      return false;
    }
    const std::string oldJournal = file(journalName(generation));
    std::vector<KeptRelation> old = std::move(kept);
    kept = std::move(written);
    journal = std::move(newJournal);
    generation = next;
    journalStart = header.size();
    journalSize = header.size();
    nextCheckpointAt = std::max(checkpointBytes, relationBytes);
    // The old files go only after the switch. Failed removals are ignored; removeStrayFiles gets
    // them at the next open.
    files.removeFile(oldJournal);
    for (const KeptRelation& k : old) {
      const bool used = std::any_of(kept.begin(), kept.end(),
                                    [&k](const KeptRelation& n) { return n.file == k.file; });
      if (!used) files.removeFile(file(k.file));
    }
    return true;
  } catch (const std::bad_alloc&) {
    error = "out of memory";
    return giveUp();
  }
}

// Returns an empty string on success. Takes no lock and expects the directory to exist; open calls
// it with the lock held. The manifest is written last, so a directory left half made has none and
// is taken as fresh.
std::string DatabaseDirectory::create(FileSystem& files, const std::string& path,
                                      const std::vector<CatalogRelation>& relations) {
  std::vector<std::string> made;
  const auto place = [&path](const std::string& name) { return path + "/" + name; };
  const auto undo = [&files, &made, &place](std::string error) {
    for (const std::string& name : made) files.removeFile(place(name));
    return error;
  };
  try {
    Manifest manifest;
    manifest.generation = 1;
    manifest.journal = journalName(1);
    for (const CatalogRelation& entry : relations) {
      const std::string name = entry.relation->getTableName();
      // Throws Interrupted when an interrupt was requested; the handler below then removes the
      // files made so far.
      checkInterrupt();
      const std::string fileName = relationFileName(name, 1);
      const std::string bytes = relationFileBytes(*entry.relation, entry.keyColumns);
      const int failure = files.replaceFile(place(fileName), bytes);
      if (failure != 0) return undo(systemError("cannot write", place(fileName), failure));
      made.push_back(fileName);
      manifest.relations.push_back({name, fileName, bytes.size()});
    }
    std::unique_ptr<AppendFile> journal;
    int failure = files.openAppend(place(manifest.journal), true, journal);
    // Recorded as soon as the file is open, so that a failure to write its header or to sync
    // removes it too.
    if (failure == 0) made.push_back(manifest.journal);
    if (failure == 0) failure = journal->append(journalHeader(1));
    if (failure == 0) failure = journal->sync();
    if (failure == 0) failure = files.syncDirectory(path);
    if (failure != 0) return undo(systemError("cannot write", place(manifest.journal), failure));
    // Recorded before the write, so undo also removes a manifest that got into place although the
    // call reported a failure.
    made.push_back(kManifest);
    failure = files.replaceFile(place(kManifest), manifestBytes(manifest));
    if (failure != 0) return undo(systemError("cannot write", place(kManifest), failure));
    return "";
  } catch (const std::bad_alloc&) {
    return undo("out of memory");
  } catch (const Interrupted&) {
    return undo("interrupted");
  }
}

}  // namespace minidb
