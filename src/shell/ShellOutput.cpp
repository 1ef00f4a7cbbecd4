#include "shell/ShellOutput.h"

#include <iostream>

namespace minidb::shell {

namespace {

constexpr std::size_t kCollectedSize = 1 << 16;

}  // namespace

ShellOutput::ShellOutput(bool passFlushes)
    : collected(kCollectedSize), target(std::cout.rdbuf(this)), passFlushes(passFlushes) {
  setp(collected.data(), collected.data() + collected.size());
}

ShellOutput::~ShellOutput() {
  flush();
  std::cout.rdbuf(target);
}

void ShellOutput::flush() {
  handOn();
  target->pubsync();
}

bool ShellOutput::isLineOpen() const {
  return pptr() > pbase() ? pptr()[-1] != '\n' : handedOnLineOpen;
}

void ShellOutput::lineEnded() {
  handOn();
  handedOnLineOpen = false;
}

ShellOutput::int_type ShellOutput::overflow(int_type character) {
  if (!handOn()) return traits_type::eof();
  if (traits_type::eq_int_type(character, traits_type::eof())) {
    return traits_type::not_eof(character);
  }
  *pptr() = traits_type::to_char_type(character);
  pbump(1);
  return character;
}

int ShellOutput::sync() {
  if (!passFlushes) return 0;
  return handOn() && target->pubsync() == 0 ? 0 : -1;
}

bool ShellOutput::handOn() {
  std::streamsize count = pptr() - pbase();
  if (count == 0) return true;
  handedOnLineOpen = pptr()[-1] != '\n';
  bool complete = target->sputn(pbase(), count) == count;
  setp(collected.data(), collected.data() + collected.size());
  return complete;
}

}  // namespace minidb::shell
