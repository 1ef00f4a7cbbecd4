#include "io/ReplaceFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace minidb {

namespace {

// While it lives, SIGXFSZ and SIGPIPE are held back from the calling thread,
// so that a write past the file size limit fails with EFBIG, and one into a
// pipe whose reader is gone with EPIPE, instead of ending the process; such a
// signal raised meanwhile is discarded. One that was already waiting is left
// for its owner.
class WriteSignalGuard {
 public:
  WriteSignalGuard() {
    sigemptyset(&held);
    sigaddset(&held, SIGXFSZ);
    sigaddset(&held, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &held, &previousMask);
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    sigemptyset(&discard);
    for (int signalNumber : {SIGXFSZ, SIGPIPE}) {
      if (sigismember(&pending, signalNumber) != 1) sigaddset(&discard, signalNumber);
    }
  }
  ~WriteSignalGuard() {
    int savedErrno = errno;
    timespec noWait{};
    while (sigtimedwait(&discard, nullptr, &noWait) > 0 || errno == EINTR) {
    }
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    errno = savedErrno;
  }
  WriteSignalGuard(const WriteSignalGuard&) = delete;
  WriteSignalGuard& operator=(const WriteSignalGuard&) = delete;

 private:
  sigset_t held;
  sigset_t discard;
  sigset_t previousMask;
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

// A name that can only be a directory: "dir/", ".", "..".
bool namesDirectory(const std::string& name) { return name.empty() || name == "." || name == ".."; }

void closeDescriptor(int& fd) {
  if (fd >= 0) ::close(std::exchange(fd, -1));
}

// Writes the whole of `contents` into `fd`. With `stopRequested`, a write
// that has to wait (a full FIFO, `fd` non-blocking) waits a tenth of a second
// at a time and asks it in between, so that a stop asked for before the wait
// began ends it too; a stop ends the write with EINTR.
bool writeAll(int fd, std::string_view contents, bool (*stopRequested)() = nullptr) {
  while (!contents.empty()) {
    if (stopRequested != nullptr && stopRequested()) {
      errno = EINTR;
      return false;
    }
    ssize_t written = ::write(fd, contents.data(), contents.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && stopRequested != nullptr) {
      pollfd ready{fd, POLLOUT, 0};
      ::poll(&ready, 1, 100);
      continue;
    }
    if (written < 0) return false;
    if (written == 0) {
      errno = EIO;
      return false;
    }
    contents.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

std::string temporaryName(const std::string& name, int attempt) {
  return name + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(attempt);
}

constexpr int kTemporaryNameAttempts = 100;

// As many links as the kernel follows in one path.
constexpr int kMostLinksFollowed = 40;

// The magic number of the /proc file system in statfs's f_type.
constexpr long kProcFileSystem = 0x9fa0;

bool isOnProcFileSystem(int directory) {
  struct statfs system {};
  return ::fstatfs(directory, &system) == 0 && system.f_type == kProcFileSystem;
}

// Whether `directory` is this process's /proc/self/fd, whose entries are its
// own open descriptors.
bool isOwnDescriptorTable(int directory) {
  struct stat own {};
  struct stat here {};
  return ::stat("/proc/self/fd", &own) == 0 && ::fstat(directory, &here) == 0 &&
         own.st_dev == here.st_dev && own.st_ino == here.st_ino;
}

// The descriptor number `name` stands for, -1 when it is none.
int descriptorNumber(const std::string& name) {
  if (name.empty() || name.size() > 9) return -1;
  int number = 0;
  for (char c : name) {
    if (c < '0' || c > '9') return -1;
    number = number * 10 + (c - '0');
  }
  return number;
}

// The kernel's rule for links in a sticky directory that others may write
// (/tmp): one is followed only when the follower or the directory's owner
// owns it, so that nobody can plant a link where another user writes.
bool mayFollow(int directory, const struct stat& link) {
  struct stat place {};
  if (::fstat(directory, &place) != 0) return true;
  if ((place.st_mode & S_ISVTX) == 0 || (place.st_mode & S_IWOTH) == 0) return true;
  return link.st_uid == ::geteuid() || link.st_uid == place.st_uid;
}

// The text of the link `name` in `directory`.
bool readLink(int directory, const std::string& name, std::string& target) {
  std::string buffer(256, '\0');
  while (true) {
    ssize_t length = ::readlinkat(directory, name.c_str(), buffer.data(), buffer.size());
    if (length < 0) return false;
    if (static_cast<std::size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(length));
      target = std::move(buffer);
      return true;
    }
    buffer.resize(buffer.size() * 2);
  }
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

// Opens a new file under a temporary name of `name` in `directory`, made
// with `mode` (less the umask); -1, with errno set, when none can be made.
int openTemporary(int directory, const std::string& name, mode_t mode, std::string& temporary) {
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    std::string candidate = temporaryName(name, attempt);
    int fd = ::openat(directory, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
      temporary = std::move(candidate);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

// Copies the whole file `from` into `to`.
bool copyContents(int from, int to) {
  char buffer[1 << 16];
  for (off_t offset = 0;;) {
    ssize_t got = ::pread(from, buffer, sizeof buffer, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    if (!writeAll(to, std::string_view(buffer, static_cast<std::size_t>(got)))) return false;
    offset += got;
  }
}

}  // namespace

FileReplacement::~FileReplacement() { abandon(); }

bool FileReplacement::fail(int number) {
  abandon();
  failure = number != 0 ? number : EIO;
  return false;
}

void FileReplacement::abandon() {
  closeDescriptor(file);
  if (!temporary.empty()) ::unlinkat(directory, temporary.c_str(), 0);
  temporary.clear();
  closeDescriptor(directory);
  straight = false;
  hadTarget = false;
}

bool FileReplacement::begin(const std::string& path, WriteOptions writeOptions) try {
  abandon();
  failure = 0;
  options = writeOptions;
  if (path.empty()) return fail(ENOENT);
  Place place = placeOf(path);
  directory = ::open(place.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) return fail(errno);
  name = std::move(place.name);

  // Each link is followed by hand, so that the file replaced is the one at
  // the end of the chain, in its own directory.
  struct stat status {};
  bool exists = true;
  for (int followed = 0;; ++followed) {
    if (namesDirectory(name)) return fail(EISDIR);
    if (::fstatat(directory, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return fail(errno);
      exists = false;
      break;
    }
    if (!S_ISLNK(status.st_mode)) break;
    if (isOnProcFileSystem(directory)) return beginThroughProcLink();
    if (followed == kMostLinksFollowed) return fail(ELOOP);
    if (!mayFollow(directory, status)) return fail(EACCES);
    std::string target;
    if (!readLink(directory, name, target)) return fail(errno);
    Place next = placeOf(target);
    int nextDirectory =
        ::openat(directory, next.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (nextDirectory < 0) return fail(errno);
    ::close(directory);
    directory = nextDirectory;
    name = std::move(next.name);
  }

  if (exists && S_ISDIR(status.st_mode)) return fail(EISDIR);
  if (exists && !S_ISREG(status.st_mode)) {
    if (options.target == WriteTarget::kFile) return fail(kNotRegularFile);
    // O_NONBLOCK: a FIFO without a reader is refused (ENXIO) instead of
    // waiting for one.
    file = ::openat(directory, name.c_str(),
                    O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
    if (file < 0) return fail(errno);
    if (::fstat(file, &status) != 0) return fail(errno);
    if (!S_ISREG(status.st_mode)) return beginStraight();
    // A regular file took its place meanwhile: it is replaced as one.
    closeDescriptor(file);
  }
  hadTarget = exists;
  targetMode = status.st_mode & 07777;
  return beginNewFile();
} catch (const std::bad_alloc&) {
  return fail(ENOMEM);
}

bool FileReplacement::beginThroughProcLink() {
  if (options.target == WriteTarget::kFile) return fail(kNotRegularFile);
  // One of this process's own descriptors is written through a copy of it,
  // so that the bytes land where the process's other writes to it go.
  const int own = isOwnDescriptorTable(directory) ? descriptorNumber(name) : -1;
  if (own >= 0) {
    int access = ::fcntl(own, F_GETFL);
    if (access < 0) return fail(errno);
    if ((access & O_ACCMODE) == O_RDONLY) return fail(EBADF);
    file = ::fcntl(own, F_DUPFD_CLOEXEC, 0);
  } else {
    // Another process's descriptor, or the like: what the kernel opens
    // for the name, added to at its end.
    file =
        ::openat(directory, name.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0) return fail(errno);
    return beginStraight();
  }
  if (file < 0) return fail(errno);
  straight = true;
  return true;
}

bool FileReplacement::beginStraight() {
  // The writes wait for a slow reader like any other writer's; where a stop
  // may end the wait, writeAll does the waiting itself, in steps.
  if (options.stopRequested != nullptr) {
    straight = true;
    return true;
  }
  int flags = ::fcntl(file, F_GETFL);
  if (flags < 0 || ::fcntl(file, F_SETFL, flags & ~O_NONBLOCK) != 0) return fail(errno);
  straight = true;
  return true;
}

bool FileReplacement::beginNewFile() {
  removeLeftTemporaries(directory, name);
  file = ::openat(directory, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, options.newFileMode);
  if (file < 0) {
    // No unnamed files here: the portable way.
    file = openTemporary(directory, name, options.newFileMode, temporary);
    if (file < 0) return fail(errno);
  }
  if (hadTarget && ::fchmod(file, targetMode) != 0) return fail(errno);
  return true;
}

bool FileReplacement::write(std::string_view chunk) {
  if (file < 0) return fail(failure != 0 ? failure : EBADF);
  WriteSignalGuard signalGuard;
  if (!writeAll(file, chunk, straight ? options.stopRequested : nullptr)) return fail(errno);
  return true;
}

bool FileReplacement::commit() try {
  if (file < 0) return fail(failure != 0 ? failure : EBADF);
  WriteSignalGuard signalGuard;
  if (straight) {
    if (::close(std::exchange(file, -1)) != 0 && errno != EINTR) return fail(errno);
    abandon();
    return true;
  }
  if (::fsync(file) != 0) return fail(errno);
  if (temporary.empty() && !nameUnnamedFile()) return false;
  if (::close(std::exchange(file, -1)) != 0) return fail(errno);
  // Only a regular file is ever replaced, also when another took the
  // target's place meanwhile.
  struct stat status {};
  if (::fstatat(directory, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
      !S_ISREG(status.st_mode)) {
    return fail(S_ISDIR(status.st_mode) ? EISDIR : kNotRegularFile);
  }
  if (::renameat(directory, temporary.c_str(), directory, name.c_str()) != 0) return fail(errno);
  temporary.clear();
  // Some file systems cannot sync a directory; there is nothing to wait for.
  const bool synced = ::fsync(directory) == 0 || errno == EINVAL;
  const int syncError = errno;
  abandon();
  if (!synced) failure = syncError;
  return synced;
} catch (const std::bad_alloc&) {
  return fail(ENOMEM);
}

bool FileReplacement::nameUnnamedFile() {
  // An unnamed file is reachable through its descriptor's entry in /proc,
  // or, with the privilege to, through the descriptor itself.
  const std::string self = "/proc/self/fd/" + std::to_string(file);
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    std::string candidate = temporaryName(name, attempt);
    if (::linkat(AT_FDCWD, self.c_str(), directory, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
        ::linkat(file, "", directory, candidate.c_str(), AT_EMPTY_PATH) == 0) {
      temporary = std::move(candidate);
      return true;
    }
    if (errno != EEXIST) break;
  }
  // It cannot be named: its contents go into a named one.
  std::string named;
  int copy = openTemporary(directory, name, options.newFileMode, named);
  if (copy < 0) return fail(errno);
  temporary = std::move(named);
  std::swap(file, copy);
  const bool copied = copyContents(copy, file) && (!hadTarget || ::fchmod(file, targetMode) == 0) &&
                      ::fsync(file) == 0;
  const int copyError = errno;
  ::close(copy);
  return copied || fail(copyError);
}

bool replaceFile(const std::string& path, std::string_view contents, int& error,
                 WriteOptions options) {
  FileReplacement replacement;
  const bool replaced =
      replacement.begin(path, options) && replacement.write(contents) && replacement.commit();
  error = replaced ? 0 : replacement.error();
  return replaced;
}

}  // namespace minidb
