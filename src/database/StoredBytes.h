// The byte layer of a database directory's files: little-endian integers and
// length-prefixed strings written onto a buffer and read back by a reader
// that never reads past its end, and the CRC-32 that checks each file and
// journal record.
//
// Internal to the database layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace minidb {

// The CRC-32 (IEEE) of `bytes`.
std::uint32_t crc32(std::string_view bytes);

void putU8(std::string& out, std::uint8_t value);
void putU32(std::string& out, std::uint32_t value);
void putU64(std::string& out, std::uint64_t value);
void putString(std::string& out, std::string_view value);

// Reads what the put functions wrote. A read past the end gives zero or an
// empty string and makes the reader fail for good.
class ByteReader {
 public:
  explicit ByteReader(std::string_view bytes) : rest(bytes) {}

  std::uint8_t u8();
  std::uint32_t u32();
  std::uint64_t u64();
  std::string_view string();
  std::string_view bytes(std::size_t count);

  bool failed() const { return broken; }
  bool atEnd() const { return rest.empty(); }
  std::size_t remaining() const { return rest.size(); }

 private:
  std::string_view rest;
  bool broken = false;
};

}  // namespace minidb
