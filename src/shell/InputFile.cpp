#include "shell/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace minidb::shell {

namespace {

// Why `fd` cannot be read as lines, as an errno value; 0 when it can.
int unreadableReason(int fd) {
  struct stat status;
  if (::fstat(fd, &status) != 0) return errno;
  return S_ISDIR(status.st_mode) ? EISDIR : 0;
}

}  // namespace

InputFile InputFile::open(const std::string& name) {
  bool isStandardInput = name == "-";
  int fd = isStandardInput ? STDIN_FILENO : ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  int reason = fd < 0 ? errno : unreadableReason(fd);
  if (reason == 0) return InputFile(name, fd, !isStandardInput, "");
  if (fd >= 0 && !isStandardInput) ::close(fd);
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

}  // namespace minidb::shell
