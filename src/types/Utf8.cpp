#include "types/Utf8.h"

namespace minidb {

namespace {

bool continues(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

std::size_t utf8SequenceLength(std::string_view text, std::size_t position) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[position + k]); };
  const unsigned char first = byte(0);
  if (first < 0x80) return 1;
  std::size_t length = 0;
  // The range of the second byte, narrower than 80..BF where the first byte
  // would otherwise allow an overlong form, a surrogate or a code point past
  // U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    if (first == 0xE0) low = 0xA0;
    if (first == 0xED) high = 0x9F;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    if (first == 0xF0) low = 0x90;
    if (first == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() - position < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (!continues(byte(k))) return 0;
  }
  return length;
}

std::size_t characterCount(std::string_view text) {
  std::size_t count = 0;
  std::size_t position = 0;
  while (position < text.size()) {
    // Most text is ASCII: one byte, one character.
    if (static_cast<unsigned char>(text[position]) < 0x80) {
      ++position;
    } else {
      const std::size_t length = utf8SequenceLength(text, position);
      position += length == 0 ? 1 : length;
    }
    ++count;
  }
  return count;
}

}  // namespace minidb
