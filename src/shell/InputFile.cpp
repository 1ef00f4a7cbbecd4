#include "shell/InputFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <utility>

#include "shell/Signals.h"

namespace minidb::shell {

namespace {

// Why `fd` cannot be read as lines, as an errno value; 0 when it can.
int unreadableReason(int fd) {
  struct stat status;
  if (::fstat(fd, &status) != 0) return errno;
  return S_ISDIR(status.st_mode) ? EISDIR : 0;
}

// Opens `name` for reading without waiting: a FIFO's open would wait for a
// writer, where no signal could end the wait without a race. The reads then
// wait, as for any input, until a stop signal ends the wait
// (waitForInput).
int openWithoutWaiting(const std::string& name) {
  int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

}  // namespace

InputFile InputFile::open(const std::string& name) {
  if (name != "-") return openFile(name);
  int reason = unreadableReason(STDIN_FILENO);
  if (reason == 0) return InputFile(name, STDIN_FILENO, false, "");
  return InputFile(name, -1, false, std::strerror(reason));
}

InputFile InputFile::openFile(const std::string& name) {
  int fd = openWithoutWaiting(name);
  int reason = fd < 0 ? errno : unreadableReason(fd);
  if (reason == 0) return InputFile(name, fd, true, "");
  if (fd >= 0) ::close(fd);
  return InputFile(name, -1, false, std::strerror(reason));
}

InputFile InputFile::ofText(const std::string& name, const std::string& text) {
  // A file in memory, which the line reader reads as any other file, also
  // giving back what an EXIT leaves unread.
  int fd = ::memfd_create("minidb-shell-command", MFD_CLOEXEC);
  std::size_t written = 0;
  while (fd >= 0 && written < text.size()) {
    ssize_t count = ::write(fd, text.data() + written, text.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) break;
    written += static_cast<std::size_t>(count);
  }
  if (fd >= 0 && written == text.size() && ::lseek(fd, 0, SEEK_SET) == 0) {
    return InputFile(name, fd, true, "");
  }
  int reason = errno;
  if (fd >= 0) ::close(fd);
  return InputFile(name, -1, false, std::strerror(reason));
}

InputFile::InputFile(std::string inputName, int descriptor, bool ownsDescriptor,
                     std::string openError)
    : name(std::move(inputName)),
      fd(descriptor),
      owned(ownsDescriptor),
      error(std::move(openError)) {}

InputFile::InputFile(InputFile&& other) noexcept
    : name(std::move(other.name)),
      fd(std::exchange(other.fd, -1)),
      owned(std::exchange(other.owned, false)),
      error(std::move(other.error)) {}

InputFile::~InputFile() {
  if (owned) ::close(fd);
}

bool InputFile::isTerminal() const { return isOpen() && ::isatty(fd) == 1; }

WholeInput readRest(const InputFile& input, std::string& contents, int& error) {
  const int fd = input.getDescriptor();
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
    contents.reserve(contents.size() + static_cast<std::size_t>(status.st_size));
  }
  char buffer[1 << 16];
  while (true) {
    if (!waitForInput(fd, false)) return WholeInput::kStopped;
    ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      error = errno;
      return WholeInput::kFailed;
    }
    if (count == 0) return WholeInput::kRead;
    contents.append(buffer, static_cast<std::size_t>(count));
  }
}

}  // namespace minidb::shell
