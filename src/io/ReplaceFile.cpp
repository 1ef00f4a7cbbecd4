#include "io/ReplaceFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace minidb {

namespace {

// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int descriptor) : fd(descriptor) {}
  ~Descriptor() { close(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return fd; }
  bool isOpen() const { return fd >= 0; }
  // Closes now; false, with errno set, when closing reported an error.
  bool close() { return fd < 0 || ::close(std::exchange(fd, -1)) == 0; }

 private:
  int fd;
};

// While it lives, SIGXFSZ is held back from the calling thread, so that a
// write past the file size limit fails with EFBIG instead of ending the
// process; a SIGXFSZ raised meanwhile is discarded. One that was already
// waiting is left for its owner.
class FileSizeSignalGuard {
 public:
  FileSizeSignalGuard() {
    sigemptyset(&fileSize);
    sigaddset(&fileSize, SIGXFSZ);
    pthread_sigmask(SIG_BLOCK, &fileSize, &previousMask);
    sigset_t pending;
    wasPending = sigpending(&pending) == 0 && sigismember(&pending, SIGXFSZ) == 1;
  }
  ~FileSizeSignalGuard() {
    int savedErrno = errno;
    if (!wasPending) {
      timespec noWait{};
      while (sigtimedwait(&fileSize, nullptr, &noWait) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    errno = savedErrno;
  }
  FileSizeSignalGuard(const FileSizeSignalGuard&) = delete;
  FileSizeSignalGuard& operator=(const FileSizeSignalGuard&) = delete;

 private:
  sigset_t fileSize;
  sigset_t previousMask;
  bool wasPending = false;
};

// The directory of `path` and the file's name in it.
struct Place {
  std::string directory;
  std::string name;
};

Place placeOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// Records errno as the reason for a failure and returns false.
bool failed(int& error) {
  error = errno != 0 ? errno : EIO;
  return false;
}

bool writeAll(int fd, std::string_view contents) {
  while (!contents.empty()) {
    ssize_t written = ::write(fd, contents.data(), contents.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return false;
    if (written == 0) {
      errno = EIO;
      return false;
    }
    contents.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Gives the new file the old one's permission bits, writes it and syncs it.
bool fill(int fd, std::string_view contents, std::optional<mode_t> mode, int& error) {
  if (mode && ::fchmod(fd, *mode) != 0) return failed(error);
  if (!writeAll(fd, contents) || ::fsync(fd) != 0) return failed(error);
  return true;
}

std::string temporaryName(const std::string& name, int attempt) {
  return name + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(attempt);
}

constexpr int kTemporaryNameAttempts = 100;

// Renames the complete file `temporary` over `name`, then syncs the
// directory so that the rename itself is on disk.
bool moveIntoPlace(int directory, const std::string& temporary, const std::string& name,
                   int& error) {
  if (::renameat(directory, temporary.c_str(), directory, name.c_str()) != 0) {
    failed(error);
    ::unlinkat(directory, temporary.c_str(), 0);
    return false;
  }
  // Some file systems cannot sync a directory; there is nothing to wait for.
  if (::fsync(directory) != 0 && errno != EINVAL) return failed(error);
  return true;
}

enum class Outcome { kReplaced, kFailed, kUnsupported };

// Writes the new file unnamed and names it only once it is complete, so that
// at no moment does a half-written file have a name. kUnsupported when the
// system cannot make or name such a file; nothing has changed then.
Outcome replaceThroughUnnamedFile(int directory, const std::string& name, std::string_view contents,
                                  std::optional<mode_t> mode, int& error) {
  Descriptor file(::openat(directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
  if (!file.isOpen()) return Outcome::kUnsupported;
  if (!fill(file.get(), contents, mode, error)) return Outcome::kFailed;
  // An unnamed file is reachable only through its descriptor's entry in /proc.
  std::string self = "/proc/self/fd/" + std::to_string(file.get());
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    std::string temporary = temporaryName(name, attempt);
    if (::linkat(AT_FDCWD, self.c_str(), directory, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      if (!file.close()) {
        failed(error);
        ::unlinkat(directory, temporary.c_str(), 0);
        return Outcome::kFailed;
      }
      return moveIntoPlace(directory, temporary, name, error) ? Outcome::kReplaced
                                                              : Outcome::kFailed;
    }
    if (errno != EEXIST) return Outcome::kUnsupported;
  }
  return Outcome::kUnsupported;
}

// The portable way: the new file is written under a temporary name beside
// the old one, which a process killed meanwhile leaves behind.
bool replaceThroughNamedFile(int directory, const std::string& name, std::string_view contents,
                             std::optional<mode_t> mode, int& error) {
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    std::string temporary = temporaryName(name, attempt);
    Descriptor file(
        ::openat(directory, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!file.isOpen()) {
      if (errno == EEXIST) continue;
      return failed(error);
    }
    if (!fill(file.get(), contents, mode, error) || !file.close()) {
      if (error == 0) failed(error);
      ::unlinkat(directory, temporary.c_str(), 0);
      return false;
    }
    return moveIntoPlace(directory, temporary, name, error);
  }
  error = EEXIST;
  return false;
}

// The process whose temporary `entry` is, when it is one of `name`'s; 0
// otherwise.
pid_t temporaryOwner(std::string_view entry, const std::string& name) {
  const std::string prefix = name + ".tmp.";
  if (entry.substr(0, prefix.size()) != prefix) return 0;
  entry.remove_prefix(prefix.size());
  long long pid = 0;
  std::size_t digits = 0;
  while (digits < entry.size() && entry[digits] >= '0' && entry[digits] <= '9' && digits < 10) {
    pid = pid * 10 + (entry[digits] - '0');
    ++digits;
  }
  if (digits == 0 || digits == entry.size() || entry[digits] != '.') return 0;
  entry.remove_prefix(digits + 1);
  if (entry.empty() || entry.size() > 3) return 0;
  for (char c : entry) {
    if (c < '0' || c > '9') return 0;
  }
  return pid > 0 && pid <= 0x7fffffff ? static_cast<pid_t>(pid) : 0;
}

// Removes the temporaries of `name` that a process killed while replacing
// it left behind: those whose process no longer exists. A temporary gets
// its name only in the last steps of a replacement, linked just before it is
// renamed into place, so a process killed in between leaves it.
void removeLeftTemporaries(int directory, const std::string& name) {
  const int listing = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* entries = ::fdopendir(listing);
  if (entries == nullptr) {
    ::close(listing);
    return;
  }
  std::vector<std::string> left;
  while (const dirent* entry = ::readdir(entries)) {
    const pid_t owner = temporaryOwner(entry->d_name, name);
    if (owner != 0 && owner != ::getpid() && ::kill(owner, 0) != 0 && errno == ESRCH) {
      left.emplace_back(entry->d_name);
    }
  }
  ::closedir(entries);
  for (const std::string& temporary : left) ::unlinkat(directory, temporary.c_str(), 0);
}

bool replace(const std::string& path, std::string_view contents, int& error) {
  FileSizeSignalGuard fileSizeGuard;
  Place place = placeOf(path);
  Descriptor directory(::open(place.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!directory.isOpen()) return failed(error);
  removeLeftTemporaries(directory.get(), place.name);

  std::optional<mode_t> mode;
  struct stat old;
  if (::fstatat(directory.get(), place.name.c_str(), &old, 0) == 0) mode = old.st_mode & 07777;

  Outcome outcome = replaceThroughUnnamedFile(directory.get(), place.name, contents, mode, error);
  if (outcome != Outcome::kUnsupported) return outcome == Outcome::kReplaced;
  return replaceThroughNamedFile(directory.get(), place.name, contents, mode, error);
}

}  // namespace

bool replaceFile(const std::string& path, std::string_view contents, int& error) {
  error = 0;
  try {
    return replace(path, contents, error);
  } catch (const std::bad_alloc&) {
    error = ENOMEM;
    return false;
  }
}

}  // namespace minidb
