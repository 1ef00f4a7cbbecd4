#include "io/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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

std::string cannot(const char* what, const std::string& path, int number) {
  return std::string("cannot ") + what + " " + path + ": " + std::strerror(number);
}

bool readFile(const std::string& path, std::string& contents, std::string& error) {
  contents.clear();
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) {
    error = cannot("open", path, errno);
    return false;
  }
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) {
    error = cannot("read", path, errno);
    return false;
  }
  if (S_ISDIR(status.st_mode)) {
    error = path + " is a directory";
    return false;
  }
  if (!S_ISREG(status.st_mode)) {
    error = path + " is not a regular file";
    return false;
  }
  // The size is a hint: the file is read to its end whatever it says.
  std::size_t capacity = static_cast<std::size_t>(status.st_size) + 1;
  contents.resize(capacity);
  std::size_t used = 0;
  while (true) {
    if (used == contents.size()) contents.resize(contents.size() * 2);
    ssize_t got = ::read(file.get(), contents.data() + used, contents.size() - used);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = cannot("read", path, errno);
      contents.clear();
      return false;
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  contents.resize(used);
  return true;
}

}  // namespace

bool readWholeFile(const std::string& path, std::string& contents, std::string& error) {
  try {
    return readFile(path, contents, error);
  } catch (const std::bad_alloc&) {
    contents.clear();
    contents.shrink_to_fit();
    error = kOutOfMemoryError;
    return false;
  }
}

}  // namespace minidb
