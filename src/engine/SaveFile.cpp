/*
 * Builds new contents in a temporary file, then renames it over the target. Both replacing
 * functions buffer text through a FileWriter, then flush, sync, close and rename. A failure skips
 * the later steps except the close, and the temporary file is unlinked.
 */
#include "engine/SaveFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>

namespace minidb {

namespace {

// Collects output in memory and hands it to the file descriptor in large
// pieces; remembers the first failure.
class FileWriter {
 public:
  explicit FileWriter(int fd) : fd(fd) { buffer.reserve(kCapacity); }

  void write(std::string_view text) {
    // Pending text goes out first, which keeps the order even when a large piece bypasses the
    // buffer: with 65000 bytes held, 600 more would pass 65536, so the 65000 are written before
    // the 600 are buffered.
    if (buffer.size() + text.size() > kCapacity) flush();
    if (text.size() >= kCapacity) {
      writeAll(text);
    } else {
      buffer.append(text);
    }
  }

  bool flush() {
    writeAll(buffer);
    buffer.clear();
    return ok;
  }

 private:
  static constexpr std::size_t kCapacity = 1 << 16;

  void writeAll(std::string_view text) {
    // A write may take only part of the text, so the loop continues with the rest; once ok is
    // false, later calls write nothing.
    while (ok && !text.empty()) {
      ssize_t written = ::write(fd, text.data(), text.size());
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        ok = false;
        return;
      }
      text.remove_prefix(static_cast<std::size_t>(written));
    }
  }

  int fd;
  bool ok = true;
  std::string buffer;
};

// Creates a file beside `path` under a name no other file has. Returns its
// descriptor, or -1.
int createTemporaryBeside(const std::string& path, std::string& temporaryPath) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporaryPath = path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(attempt);
    int fd = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Only a name already taken is worth another attempt; any other error would recur.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

bool replaceFileWithLines(const std::string& path, const std::vector<std::string>& lines) {
  std::string temporaryPath;
  int fd = createTemporaryBeside(path, temporaryPath);
  if (fd < 0) return false;

  FileWriter writer(fd);
  for (const std::string& line : lines) {
    writer.write(line);
    writer.write("\n");
  }
  bool ok = writer.flush();
  ok = ok && ::fsync(fd) == 0;
  // The close stands left of && so that the descriptor is released even after a failure.
  ok = (::close(fd) == 0) && ok;
  ok = ok && std::rename(temporaryPath.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temporaryPath.c_str());
  return ok;
}

bool replaceFile(const std::string& path, std::string_view contents, int& error) {
  error = 0;
  std::string temporaryPath;
  int fd = createTemporaryBeside(path, temporaryPath);
  if (fd < 0) {
    error = errno;
    return false;
  }
  FileWriter writer(fd);
  writer.write(contents);
  bool ok = writer.flush();
  if (!ok && error == 0) error = errno != 0 ? errno : EIO;
  ok = ok && ::fsync(fd) == 0;
  // Read before close can overwrite errno; the zero test keeps the first failure's code.
  if (!ok && error == 0) error = errno;
  ok = (::close(fd) == 0) && ok;
  if (!ok && error == 0) error = errno;
  ok = ok && std::rename(temporaryPath.c_str(), path.c_str()) == 0;
  if (!ok && error == 0) error = errno;
  if (!ok) ::unlink(temporaryPath.c_str());
  return ok;
}

}  // namespace minidb
