#include "shell/History.h"

#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "io/ReplaceFile.h"
#include "io/WholeFile.h"

namespace minidb::shell {

namespace {

constexpr const char* kHistoryFileName = ".minidb_history";

// The lines typed are the user's own: a new history file is for its owner's
// eyes only.
constexpr mode_t kPrivateFileMode = 0600;

std::string homeDirectory() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return home;
  const passwd* user = ::getpwuid(::getuid());
  if (user != nullptr && user->pw_dir != nullptr) return user->pw_dir;
  return "";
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
    if (readRegularFile(path, contents) != 0) return {};
    return lastLines(contents);
  } catch (const std::bad_alloc&) {
    return {};
  }
}

bool appendHistory(const std::string& path, const std::vector<std::string>& typed) {
  try {
    // A file that is there but cannot be read is left alone, not replaced
    // by this session's lines alone. What is no regular file (/dev/null, a
    // FIFO) has no lines to keep: this session's are written into it.
    std::string contents;
    const int unread = readRegularFile(path, contents);
    if (unread != 0 && unread != ENOENT && unread != kNotRegularFile) return false;
    if (!contents.empty() && contents.back() != '\n') contents += '\n';
    for (const std::string& line : typed) contents.append(line).append(1, '\n');
    std::string kept;
    for (const std::string& line : lastLines(contents)) kept.append(line).append(1, '\n');

    int error = 0;
    return replaceFile(path, kept, error, {WriteTarget::kStream, kPrivateFileMode});
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace minidb::shell
