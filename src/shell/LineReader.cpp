#include "shell/LineReader.h"

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "shell/Signals.h"

namespace minidb::shell {

namespace {

constexpr std::size_t kBufferSize = 1 << 16;

}  // namespace

LineReader::LineReader(int descriptor) : fd(descriptor), buffer(kBufferSize) {}

LineReader::Result LineReader::nextLine(std::string& line) {
  // Each byte is looked at once, so a line costs its length whatever the
  // number of reads it spans.
  while (true) {
    if (unreadBegin == unreadEnd) {
      Result refilled = refill();
      if (refilled == Result::kInterrupted) return refilled;
      // A line is never empty once bytes of it were read without its end.
      if (refilled != Result::kLine) return line.empty() ? refilled : Result::kLine;
    }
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
    return Result::kLine;
  }
}

LineReader::Result LineReader::refill() {
  if (exhausted) return failedRead != 0 ? Result::kFailed : Result::kEnd;
  if (!waitForInput(fd, false)) return Result::kInterrupted;
  ssize_t count = 0;
  while ((count = ::read(fd, buffer.data(), buffer.size())) < 0 && errno == EINTR) {
    if (receivedStopSignal() != 0) return Result::kInterrupted;
  }
  if (count <= 0) {
    // After the end of a terminal's input, further reads could return more.
    exhausted = true;
    if (count < 0) failedRead = errno;
    return failedRead != 0 ? Result::kFailed : Result::kEnd;
  }
  unreadBegin = 0;
  unreadEnd = static_cast<std::size_t>(count);
  return Result::kLine;
}

void LineReader::giveBackUnread() {
  if (unreadBegin == unreadEnd) return;
  ::lseek(fd, -static_cast<off_t>(unreadEnd - unreadBegin), SEEK_CUR);
  unreadBegin = unreadEnd;
}

}  // namespace minidb::shell
