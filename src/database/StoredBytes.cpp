#include "database/StoredBytes.h"

#include <array>
#include <bit>
#include <cstring>

namespace minidb {

namespace {

// CRC-32C (Castagnoli), reflected.
constexpr std::uint32_t kPolynomial = 0x82F63B78U;

constexpr std::array<std::uint32_t, 256> crcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t value = i;
    for (int bit = 0; bit < 8; ++bit) value = (value >> 1) ^ ((value & 1U) ? kPolynomial : 0U);
    table[i] = value;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = crcTable();

std::uint32_t crcByTable(std::uint32_t crc, std::string_view bytes) {
  for (const char c : bytes) {
    crc = kCrcTable[(crc ^ static_cast<unsigned char>(c)) & 0xFFU] ^ (crc >> 8);
  }
  return crc;
}

#if defined(__x86_64__)
// The processor's own CRC-32C instruction, eight bytes a step: a relation
// file is checked at the speed it is read.
__attribute__((target("sse4.2"))) std::uint32_t crcByInstruction(std::uint32_t crc,
                                                                 std::string_view bytes) {
  std::uint64_t value = crc;
  std::size_t at = 0;
  for (; at + 8 <= bytes.size(); at += 8) {
    std::uint64_t word = 0;
    __builtin_memcpy(&word, bytes.data() + at, 8);
    value = __builtin_ia32_crc32di(value, word);
  }
  return crcByTable(static_cast<std::uint32_t>(value), bytes.substr(at));
}
#endif

}  // namespace

std::uint32_t crc32(std::string_view bytes) {
#if defined(__x86_64__)
  static const bool hasInstruction = __builtin_cpu_supports("sse4.2");
  if (hasInstruction) return crcByInstruction(0xFFFFFFFFU, bytes) ^ 0xFFFFFFFFU;
#endif
  return crcByTable(0xFFFFFFFFU, bytes) ^ 0xFFFFFFFFU;
}

void putU8(std::string& out, std::uint8_t value) { out.push_back(static_cast<char>(value)); }

void putU32(std::string& out, std::uint32_t value) {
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
  if constexpr (std::endian::native == std::endian::little) {
    if (!broken && rest.size() >= 4) {
      std::uint32_t value = 0;
      std::memcpy(&value, rest.data(), 4);
      rest.remove_prefix(4);
      return value;
    }
  }
  const std::string_view taken = bytes(4);
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < taken.size(); ++i) {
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

void putVarint(std::string& out, std::uint64_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<char>((value & 0x7F) | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<char>(value));
}

std::uint64_t ByteReader::varint() {
  std::uint64_t value = 0;
  for (int shift = 0; shift < 70; shift += 7) {
    if (broken || rest.empty()) break;
    const auto byte = static_cast<unsigned char>(rest.front());
    rest.remove_prefix(1);
    value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return value;
  }
  broken = true;
  rest = {};
  return 0;
}

std::string_view ByteReader::string() { return bytes(u32()); }

}  // namespace minidb
