// A libFuzzer target for the readers of a database directory's files: the
// input's first byte picks one of a small database's files (its manifest,
// its relation file or its journal) and the rest, when there is any, takes
// its place; the directory is then opened. The journal and relation-file
// readers also read the bytes directly. An open that succeeds must give a
// sound catalog (SoundCatalog.h); one that fails must name a reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "ScratchDirectory.h"
#include "SoundCatalog.h"
#include "database/Database.h"
#include "database/Journal.h"
#include "database/RelationSnapshot.h"

namespace {

constexpr const char* kStatements[] = {
    "CREATE TABLE t ( a INTEGER , b VARCHAR(6) ) PRIMARY KEY ( b , a ) ;",
    "INSERT INTO t VALUES FROM ( 1 , one ) ;",
    "INSERT INTO t VALUES FROM ( -2 , \"\" ) ;",
};
constexpr const char* kAfterCheckpoint[] = {
    "INSERT INTO t VALUES FROM ( 3 , \"x y\" ) ;",
    "BEGIN ;",
    "UPDATE t SET ( a = 4 ) WHERE ( a 1 = ) ;",
    "DELETE FROM t WHERE ( a -2 = ) ;",
    "COMMIT ;",
};
// The files the small database is made of, once it is written.
constexpr const char* kFiles[] = {"manifest", "t-2.rel", "journal-2"};

// Replaces `copy` with a copy of the directory `path`. The fuzzer's timer
// signal can interrupt a copy (EINTR), which is then made again.
void freshCopy(const std::string& path, const std::string& copy) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::error_code error;
    std::filesystem::remove_all(copy, error);
    if (!error) std::filesystem::copy(path, copy, error);
    if (!error) return;
  }
  std::abort();
}

// Writes the small database into `path`, then copies it to `copy` while
// its journal holds the records after its checkpoint (a close would fold
// them in).
void writeDatabase(const std::string& path, const std::string& copy) {
  minidb::OpenedDatabase opened = minidb::Database::open(path);
  if (!opened.database) std::abort();
  for (const char* statement : kStatements) opened.database->execute(statement);
  opened.database->close();
  opened = minidb::Database::open(path);
  if (!opened.database) std::abort();
  for (const char* statement : kAfterCheckpoint) opened.database->execute(statement);
  freshCopy(path, copy);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static minidb::fuzz::ScratchDirectory scratch;
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  (void)minidb::scanJournal(bytes);
  (void)minidb::readRelationFile(bytes);

  static const bool written = (writeDatabase(scratch.file("first"), scratch.file("base")), true);
  (void)written;
  const std::string path = scratch.file("db");
  freshCopy(scratch.file("base"), path);
  if (size > 1) {
    std::ofstream out(path + "/" + kFiles[data[0] % 3], std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  minidb::OpenedDatabase opened = minidb::Database::open(path);
  if (!opened.database) {
    if (opened.error.empty()) std::abort();
    return 0;
  }
  minidb::fuzz::checkSound(*opened.database);
  return 0;
}
