// A relation in binary, column by column, as a database directory stores it:
// in its relation files and in the journal records that bring in a whole
// relation (OPEN, the shell's .import).
//
//   name, attribute count, then per attribute: name, type text ("INTEGER",
//   "VARCHAR(8)", ...), key flag; the key's positions in the key's order;
//   the tuple count; then per attribute: a null flag (0: no NULL cell,
//   1: a bitmap of the tuple count's bits follows, a set bit a NULL cell),
//   every cell's length, then all cells' bytes one after the other.
//
// Integers are little-endian, u32 unless the tuple count (u64); a string is
// its u32 length and its bytes. A relation file is "minidbR\n", the format
// version (u32), one relation, and the CRC-32 of all that before it.
//
// Internal to the database layer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/StoredBytes.h"
#include "storage/Relation.h"

namespace minidb {

// The version of the directory's formats that this minidb writes; it reads
// every version up to it.
inline constexpr std::uint32_t kDirectoryFormat = 1;

// A relation and its key's positions, in the key's order, read back.
struct StoredRelation {
  Relation relation{""};
  std::vector<int> keyColumns;
};

void putRelation(std::string& out, const Relation& relation, const std::vector<int>& keyColumns);
// Nothing when the bytes are not a relation as putRelation writes one.
std::optional<StoredRelation> readRelation(ByteReader& reader);

std::string relationFileBytes(const Relation& relation, const std::vector<int>& keyColumns);
// Nothing when `bytes` is not a whole, unchanged relation file of a version
// up to kDirectoryFormat.
std::optional<StoredRelation> readRelationFile(std::string_view bytes);

}  // namespace minidb
