/*
 * Collects what std::cout prints in a 64 KiB buffer and writes it to a descriptor when the buffer
 * fills, on flush(), or on a stream flush if passFlushes is set. These paths meet in handOn(),
 * which empties the buffer. Once stopped or failedWrite is set, nothing more is written.
 */
#include "shell/ShellOutput.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>

#include "shell/Signals.h"

namespace minidb::shell {

namespace {

constexpr std::size_t kCollectedSize = 1 << 16;

}  // namespace

ShellOutput::ShellOutput(int descriptor, bool flushesPassed, bool prompting)
    : fd(descriptor),
      collected(kCollectedSize),
      previousBuffer(std::cout.rdbuf(this)),
      passFlushes(flushesPassed),
      interruptKeepsOutput(prompting) {
  setp(collected.data(), collected.data() + collected.size());
}

ShellOutput::~ShellOutput() {
  flush();
  std::cout.rdbuf(previousBuffer);
}

void ShellOutput::flush() { handOn(); }

bool ShellOutput::isLineOpen() const {
  return pptr() > pbase() ? pptr()[-1] != '\n' : handedOnLineOpen;
}

void ShellOutput::lineEnded() {
  handOn();
  // Must follow handOn(), which sets the flag again when a prompt such as "> " was still
  // collected.
  handedOnLineOpen = false;
}

ShellOutput::int_type ShellOutput::overflow(int_type character) {
  if (!handOn()) return traits_type::eof();
  if (traits_type::eq_int_type(character, traits_type::eof())) {
    return traits_type::not_eof(character);
  }
  *pptr() = traits_type::to_char_type(character);
  // handOn() has just emptied the buffer, so there is room.
  pbump(1);
  return character;
}

int ShellOutput::sync() {
  if (!passFlushes) return 0;
  return handOn() ? 0 : -1;
}

bool ShellOutput::handOn() {
  const char* next = pbase();
  const char* end = pptr();
  // Resetting before the write means that text which cannot be written is dropped, not retried.
  setp(collected.data(), collected.data() + collected.size());
  if (next == end) return !stopped && failedWrite == 0;
  handedOnLineOpen = end[-1] != '\n';
  while (next < end && !stopped && failedWrite == 0) {
    ssize_t written = ::write(fd, next, static_cast<std::size_t>(end - next));
    if (written > 0) {
      next += written;
    } else if (written < 0 && errno == EINTR) {
      // A reader that does not read must not keep a stopped shell waiting.
      // Ctrl-C at a prompt drops only what was being written: the session
      // goes on.
      int signalNumber = receivedStopSignal();
      const bool goesOn = signalNumber == SIGINT && interruptKeepsOutput;
      if (goesOn) next = end;
      // With no stop signal recorded (0), the loop retries the rest.
      stopped = signalNumber != 0 && !goesOn;
    } else {
      // A write of 0 bytes sets no errno, so EIO ends the loop.
      failedWrite = written < 0 ? errno : EIO;
    }
  }
  return !stopped && failedWrite == 0;
}

}  // namespace minidb::shell
