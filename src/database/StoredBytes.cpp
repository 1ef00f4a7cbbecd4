/*
 * Encodes integers and strings onto the end of a caller's buffer and decodes them through a view
 * that shrinks from the front as it is read. Fields carry no tags, so they must be read in the
 * order and widths they were written. Every read goes through ByteReader::bytes, which alone
 * checks the bounds, so a caller may read a whole record and test failed() once afterwards.
 */
#include "database/StoredBytes.h"

#include <array>

namespace minidb {

namespace {

constexpr std::array<std::uint32_t, 256> crcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t value = i;
    // A set low bit shifts out and folds in the polynomial, a clear one only shifts; eight rounds
    // cover one byte value.
    for (int bit = 0; bit < 8; ++bit) value = (value >> 1) ^ ((value & 1U) ? 0xEDB88320U : 0U);
    table[i] = value;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = crcTable();

}  // namespace

std::uint32_t crc32(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFFU;
  for (const char c : bytes) {
    crc = kCrcTable[(crc ^ static_cast<unsigned char>(c)) & 0xFFU] ^ (crc >> 8);
  }
  return crc ^ 0xFFFFFFFFU;
}

void putU8(std::string& out, std::uint8_t value) { out.push_back(static_cast<char>(value)); }

void putU32(std::string& out, std::uint32_t value) {
  // Lowest byte first whatever the machine's order: 258 is written as 2, 1, 0, 0.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFU));
}

void putU64(std::string& out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFU));
}

void putString(std::string& out, std::string_view value) {
  putU32(out, static_cast<std::uint32_t>(value.size()));
  out.append(value);
}

std::string_view ByteReader::bytes(std::size_t count) {
  if (broken || count > rest.size()) {
    broken = true;
    // Emptying the view makes atEnd() true after a failure too, so atEnd() alone does not show a
    // complete read.
    rest = {};
    return {};
  }
  const std::string_view taken = rest.substr(0, count);
  rest.remove_prefix(count);
  return taken;
}

std::uint8_t ByteReader::u8() {
  const std::string_view taken = bytes(1);
  return taken.empty() ? 0 : static_cast<std::uint8_t>(taken[0]);
}

std::uint32_t ByteReader::u32() {
  const std::string_view taken = bytes(4);
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < taken.size(); ++i) {
    // Through unsigned char first, since a negative char would extend its sign over the higher
    // bytes.
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(taken[i])) << (8 * i);
  }
  return value;
}

std::uint64_t ByteReader::u64() {
  const std::string_view taken = bytes(8);
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < taken.size(); ++i) {
    value |= static_cast<std::uint64_t>(static_cast<unsigned char>(taken[i])) << (8 * i);
  }
  return value;
}

// A length that cannot be read comes back as 0 with the reader already failed, so the result is
// empty.
std::string_view ByteReader::string() { return bytes(u32()); }

}  // namespace minidb
