/*
 * Carries out the database's file operations with POSIX calls and reports failures as errno
 * values. Reading and replacing whole files is passed on to readRegularFile() and
 * minidb::replaceFile(). openAppend() and lock() hand out objects that own a descriptor and close
 * it when destroyed; until such an object exists, the method that opened the descriptor has to
 * close it on its failure paths.
 */
#include "io/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <new>
#include <string>

#include "io/ReplaceFile.h"
#include "io/WholeFile.h"

namespace minidb {

namespace {

// One write() may take only part of the bytes, so the loop sends what is left: with 60 of 100
// written, the next call gets 40. EINTR is retried; after another error the parts already written
// stay in the file.
int writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    if (written == 0) return EIO;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

class SystemAppendFile final : public AppendFile {
 public:
  explicit SystemAppendFile(int descriptor) : fd(descriptor) {}
  ~SystemAppendFile() override { ::close(fd); }
  SystemAppendFile(const SystemAppendFile&) = delete;
  SystemAppendFile& operator=(const SystemAppendFile&) = delete;

  int append(std::string_view bytes) override { return writeAll(fd, bytes); }
  int sync() override { return ::fdatasync(fd) == 0 ? 0 : errno; }
  // openAppend() sets O_APPEND, so the next append starts at the new end: after truncate(60) on
  // 100 bytes it lands at offset 60.
  int truncate(std::uint64_t size) override {
    return ::ftruncate(fd, static_cast<off_t>(size)) == 0 ? 0 : errno;
  }

 private:
  int fd;
};

class SystemLock final : public DirectoryLock {
 public:
  explicit SystemLock(int descriptor) : fd(descriptor) {}
  // There is no explicit unlock: closing the open file's last descriptor drops the flock.
  ~SystemLock() override { ::close(fd); }
  SystemLock(const SystemLock&) = delete;
  SystemLock& operator=(const SystemLock&) = delete;

 private:
  int fd;
};

class SystemFileSystem final : public FileSystem {
 public:
  int checkDirectory(const std::string& path) override {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return errno;
    return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
  }

  int createDirectory(const std::string& path) override {
    return ::mkdir(path.c_str(), 0777) == 0 ? 0 : errno;
  }

  int removeDirectory(const std::string& path) override {
    return ::rmdir(path.c_str()) == 0 ? 0 : errno;
  }

  int listDirectory(const std::string& path, std::vector<std::string>& names) override {
    DIR* directory = ::opendir(path.c_str());
    if (directory == nullptr) return errno;
    int error = 0;
    try {
      while (const dirent* entry = ::readdir(directory)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
      }
    } catch (const std::bad_alloc&) {
      // Caught here so that closedir() still runs; the names read so far stay in `names`.
      error = ENOMEM;
    }
    ::closedir(directory);
    return error;
  }

  int syncDirectory(const std::string& path) override {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    // EINVAL means the file system cannot sync a directory, which counts as success.
    const int error = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return error;
  }

  int readFile(const std::string& path, std::string& contents) override {
    return readRegularFile(path, contents);
  }

  int replaceFile(const std::string& path, std::string_view contents) override {
    int error = 0;
    return minidb::replaceFile(path, contents, error) ? 0 : error;
  }

  int removeFile(const std::string& path) override {
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
  }

  int openAppend(const std::string& path, bool create, std::unique_ptr<AppendFile>& file) override {
    // With `create` an existing file is emptied; without it a missing file gives ENOENT.
    const int flags = O_WRONLY | O_APPEND | O_CLOEXEC | (create ? O_CREAT | O_TRUNC : 0);
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) return errno;
    try {
      file = std::make_unique<SystemAppendFile>(fd);
    } catch (const std::bad_alloc&) {
      ::close(fd);
      return ENOMEM;
    }
    return 0;
  }

  int lock(const std::string& path, std::unique_ptr<DirectoryLock>& lock, pid_t& holder) override {
    holder = 0;
    // No O_TRUNC here: the file may hold the pid of the process that has the lock, and a refused
    // caller reads it below.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    // flock's lock belongs to the open file, so a second open in this same
    // process is refused as another process's is.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      // Saved first, since pread() and close() may change errno.
      const int error = errno == EWOULDBLOCK ? EWOULDBLOCK : errno;
      // At most 31 bytes are read, so the zeroed buffer stays terminated for strtol().
      char text[32] = {};
      const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
      if (got > 0) holder = static_cast<pid_t>(std::strtol(text, nullptr, 10));
      ::close(fd);
      return error;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
      const int error = errno;
      ::close(fd);
      return error;
    }
    try {
      lock = std::make_unique<SystemLock>(fd);
    } catch (const std::bad_alloc&) {
      ::close(fd);
      return ENOMEM;
    }
    return 0;
  }
};

}  // namespace

// Built on the first call; later calls return the same object.
FileSystem& systemFileSystem() {
  static SystemFileSystem system;
  return system;
}

}  // namespace minidb
