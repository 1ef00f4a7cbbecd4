// The files a database directory is made of, reached through one small
// interface: a directory is created, listed and synced, whole files are read,
// replaced atomically (io/ReplaceFile.h) and removed, a journal is appended
// to, synced and cut back, and the directory is locked against a second user.
// The database goes through nothing else, so a test can put a file system of
// its own beneath it that fails any write or sync, or forgets every byte not
// yet synced.
//
// Every call returns 0 or the errno of what failed (a full disk is ENOSPC);
// none throws.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace minidb {

// A file that is only ever appended to, read back whole at open.
class AppendFile {
 public:
  virtual ~AppendFile() = default;
  // Appends all of `bytes`. On failure a part of them may have been written.
  virtual int append(std::string_view bytes) = 0;
  // Makes what was appended survive a power loss (fdatasync).
  virtual int sync() = 0;
  // Cuts the file back to its first `size` bytes.
  virtual int truncate(std::uint64_t size) = 0;
};

// A lock on a directory, held while the object lives; the system drops it
// when the process ends, however it ends.
class DirectoryLock {
 public:
  virtual ~DirectoryLock() = default;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // 0 when `path` is a directory; ENOENT when nothing is there, ENOTDIR when
  // something else is.
  virtual int checkDirectory(const std::string& path) = 0;
  virtual int createDirectory(const std::string& path) = 0;
  // Removes the directory at `path`, which must be empty.
  virtual int removeDirectory(const std::string& path) = 0;
  // The names in the directory, "." and ".." left out.
  virtual int listDirectory(const std::string& path, std::vector<std::string>& names) = 0;
  // Makes the directory's entries (files created, renamed, removed) survive
  // a power loss.
  virtual int syncDirectory(const std::string& path) = 0;

  virtual int readFile(const std::string& path, std::string& contents) = 0;
  // Puts `contents` at `path` in one step, synced, the directory synced too.
  virtual int replaceFile(const std::string& path, std::string_view contents) = 0;
  virtual int removeFile(const std::string& path) = 0;
  // Opens the file at `path` for appending, created empty when `create`.
  virtual int openAppend(const std::string& path, bool create,
                         std::unique_ptr<AppendFile>& file) = 0;

  // Locks the directory through the file `path` in it (created when
  // missing). EWOULDBLOCK when another holds it, `holder` then set to its
  // process id (0 when unknown).
  virtual int lock(const std::string& path, std::unique_ptr<DirectoryLock>& lock,
                   pid_t& holder) = 0;
};

// The system's own files.
FileSystem& systemFileSystem();

}  // namespace minidb
