#include "shell/History.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "io/ReplaceFile.h"

namespace minidb::shell {

namespace {

constexpr const char* kHistoryFileName = ".minidb_history";

std::string homeDirectory() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return home;
  const passwd* user = ::getpwuid(::getuid());
  if (user != nullptr && user->pw_dir != nullptr) return user->pw_dir;
  return "";
}

// Appends the whole file at `path` to `contents`; false, with errno set, when
// it cannot be opened or read.
bool readFileBytes(const std::string& path, std::string& contents) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[1 << 14];
  bool complete = true;
  while (true) {
    ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) complete = false;
    if (count <= 0) break;
    contents.append(buffer, static_cast<std::size_t>(count));
  }
  int readErrno = errno;
  ::close(fd);
  errno = readErrno;
  return complete;
}

// Splits `contents` into its lines, the last needing no line end, and keeps
// only the last kHistoryLines that are not empty.
std::vector<std::string> lastLines(const std::string& contents) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  while (begin < contents.size()) {
    std::size_t end = contents.find('\n', begin);
    if (end == std::string::npos) end = contents.size();
    if (end > begin) lines.emplace_back(contents, begin, end - begin);
    begin = end + 1;
  }
  if (lines.size() > kHistoryLines) {
    lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(kHistoryLines));
  }
  return lines;
}

// Creates an empty file at `path`, of mode 0600, unless there is one; true
// when this made it. The replacement then takes that mode over.
bool createPrivateFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

}  // namespace

std::string historyFilePath() {
  try {
    if (const char* named = std::getenv("MINIDB_HISTORY")) return named;
    std::string home = homeDirectory();
    if (home.empty()) return "";
    if (home.back() != '/') home += '/';
    return home + kHistoryFileName;
  } catch (const std::bad_alloc&) {
    return "";
  }
}

std::vector<std::string> readHistory(const std::string& path) {
  try {
    std::string contents;
    if (!readFileBytes(path, contents)) return {};
    return lastLines(contents);
  } catch (const std::bad_alloc&) {
    return {};
  }
}

bool appendHistory(const std::string& path, const std::vector<std::string>& typed) {
  try {
    // A file that is there but cannot be read is left alone, not replaced
    // by this session's lines alone.
    std::string contents;
    if (!readFileBytes(path, contents) && errno != ENOENT) return false;
    if (!contents.empty() && contents.back() != '\n') contents += '\n';
    for (const std::string& line : typed) contents.append(line).append(1, '\n');
    std::string kept;
    for (const std::string& line : lastLines(contents)) kept.append(line).append(1, '\n');

    bool created = createPrivateFile(path);
    int error = 0;
    if (replaceFile(path, kept, error)) return true;
    if (created) ::unlink(path.c_str());
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace minidb::shell
