/*
 * Routes std::cout through a buffer that forwards each write and notes whether it ended in a line
 * feed, so that a prompt can first close an open line.
 */
#include "shell/Prompt.h"

namespace minidb::shell {

namespace {

constexpr const char* kPrompt = "minidb> ";

}  // namespace

LineTrackingBuffer::int_type LineTrackingBuffer::overflow(int_type character) {
  if (traits_type::eq_int_type(character, traits_type::eof()))
    return traits_type::not_eof(character);
  lineOpen = traits_type::to_char_type(character) != '\n';
  return target->sputc(traits_type::to_char_type(character));
}

std::streamsize LineTrackingBuffer::xsputn(const char* text, std::streamsize count) {
  if (count > 0) lineOpen = text[count - 1] != '\n';
  return target->sputn(text, count);
}

int LineTrackingBuffer::sync() { return target->pubsync(); }

// The tracker must take std::cout's old buffer before the swap installs the tracker itself, so it
// has to stay declared before previous.
Prompt::Prompt() : tracker(std::cout.rdbuf()), previous(std::cout.rdbuf(&tracker)) {}

Prompt::~Prompt() {
  std::cout.flush();
  std::cout.rdbuf(previous);
}

void Prompt::show() {
  if (tracker.isLineOpen()) std::cout << '\n';
  std::cout << kPrompt << std::flush;
  tracker.lineEnded();
}

void Prompt::inputEnded() { std::cout << '\n' << std::flush; }

}  // namespace minidb::shell
