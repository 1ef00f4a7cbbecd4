#include "shell/LineReader.h"

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace minidb::shell {

namespace {

constexpr std::size_t kBufferSize = 1 << 16;

}  // namespace

LineReader::LineReader(int descriptor) : fd(descriptor), buffer(kBufferSize) {}

bool LineReader::nextLine(std::string& line) {
  line.clear();
  bool readAnything = false;
  // Each byte is looked at once, so a line costs its length whatever the
  // number of reads it spans.
  while (unreadBegin < unreadEnd || refill()) {
    readAnything = true;
    const char* start = buffer.data() + unreadBegin;
    std::size_t available = unreadEnd - unreadBegin;
    const void* newline = std::memchr(start, '\n', available);
    if (newline == nullptr) {
      line.append(start, available);
      unreadBegin = unreadEnd;
      continue;
    }
    std::size_t length = static_cast<std::size_t>(static_cast<const char*>(newline) - start);
    line.append(start, length);
    unreadBegin += length + 1;
    // Checked on the whole line, since "\r\n" may straddle two reads.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  }
  return readAnything;
}

bool LineReader::refill() {
  if (exhausted) return false;
  ssize_t count = 0;
  do {
    count = ::read(fd, buffer.data(), buffer.size());
  } while (count < 0 && errno == EINTR);
  if (count <= 0) {
    // After the end of a terminal's input, further reads could return more.
    exhausted = true;
    if (count < 0) failedRead = errno;
    return false;
  }
  unreadBegin = 0;
  unreadEnd = static_cast<std::size_t>(count);
  return true;
}

void LineReader::giveBackUnread() {
  if (unreadBegin == unreadEnd) return;
  ::lseek(fd, -static_cast<off_t>(unreadEnd - unreadBegin), SEEK_CUR);
  unreadBegin = unreadEnd;
}

}  // namespace minidb::shell
