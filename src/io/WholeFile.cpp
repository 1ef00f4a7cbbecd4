#include "io/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

namespace minidb {

namespace {

// Closes the descriptor when it goes out of scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int descriptor) : fd(descriptor) {}
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd; }

 private:
  int fd;
};

// `opened` tells whether a failure came after the file was opened.
int readFile(const std::string& path, std::string& contents, bool& opened) {
  contents.clear();
  opened = false;
  // O_NONBLOCK so that the open itself never waits (for a FIFO's writer, a
  // device's carrier), O_NOCTTY so that a terminal does not become the
  // process's; what it opened is then asked what it is.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) return errno;
  opened = true;
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return errno;
  if (S_ISDIR(status.st_mode)) return EISDIR;
  if (!S_ISREG(status.st_mode)) return kNotRegularFile;
  // The size is a hint: the file is read to its end whatever it says.
  std::size_t capacity = static_cast<std::size_t>(status.st_size) + 1;
  contents.resize(capacity);
  std::size_t used = 0;
  while (true) {
    if (used == contents.size()) contents.resize(contents.size() * 2);
    ssize_t got = ::read(file.get(), contents.data() + used, contents.size() - used);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      int error = errno;
      contents.clear();
      return error;
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  contents.resize(used);
  return 0;
}

int readCatchingOutOfMemory(const std::string& path, std::string& contents, bool& opened) {
  try {
    return readFile(path, contents, opened);
  } catch (const std::bad_alloc&) {
    contents.clear();
    contents.shrink_to_fit();
    return ENOMEM;
  }
}

}  // namespace

int readRegularFile(const std::string& path, std::string& contents) {
  bool opened = false;
  return readCatchingOutOfMemory(path, contents, opened);
}

bool readWholeFile(const std::string& path, std::string& contents, std::string& error) {
  bool opened = false;
  const int failure = readCatchingOutOfMemory(path, contents, opened);
  if (failure == 0) return true;
  try {
    if (failure == ENOMEM) {
      error = kOutOfMemoryError;
    } else if (failure == EISDIR) {
      error = path + " is a directory";
    } else if (failure == kNotRegularFile) {
      error = path + " is not a regular file";
    } else {
      error = std::string("cannot ") + (opened ? "read " : "open ") + path + ": " +
              fileErrorText(failure);
    }
  } catch (const std::bad_alloc&) {
    error = kOutOfMemoryError;
  }
  return false;
}

}  // namespace minidb
