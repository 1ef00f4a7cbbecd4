/*
 * Turns a relation into bytes, column by column, and rebuilds it from them. relationFileBytes
 * frames what putRelation writes with the magic, the version and a checksum; readRelationFile
 * checks and strips that frame before readRelation sees the inside. Writers and readers must walk
 * the fields in the same order, because the bytes carry no field tags. On the way in, counts are
 * checked before memory is set aside for them, and malformed input yields nothing rather than a
 * partial relation.
 */
#include "database/RelationSnapshot.h"

#include <utility>

namespace minidb {

namespace {

constexpr std::string_view kRelationFileMagic = "minidbR\n";

// Whether cell `row` of `attribute` is NULL. Cells hold no NULL yet, so no
// column writes a bitmap; this is the one place to ask the attribute once
// it can hold one.
bool cellIsNull(const Attribute& /*attribute*/, int /*row*/) { return false; }

// Makes the cell just appended to `attribute` NULL: the counterpart of
// cellIsNull, to be wired to the attribute's own NULL cell with it.
bool appendNull(Attribute& /*attribute*/) { return false; }

// All lengths go out before any cell bytes, so that readColumn can add them up and check the total
// before it builds a cell. The first loop stops at the first NULL, since the flag needs no more
// than that.
void putColumn(std::string& out, const Attribute& attribute, int tuples) {
  bool hasNull = false;
  for (int row = 0; row < tuples && !hasNull; ++row) hasNull = cellIsNull(attribute, row);
  putU8(out, hasNull ? 1 : 0);
  if (hasNull) {
    // Rounded up to whole bytes: 9 tuples give (9 + 7) / 8 = 2 bytes, and row 8 is the lowest bit
    // of the second.
    std::string bitmap(static_cast<std::size_t>(tuples + 7) / 8, '\0');
    for (int row = 0; row < tuples; ++row) {
      if (cellIsNull(attribute, row)) {
        bitmap[static_cast<std::size_t>(row / 8)] |= static_cast<char>(1 << (row % 8));
      }
    }
    out += bitmap;
  }
  std::size_t bytes = 0;
  for (int row = 0; row < tuples; ++row) {
    const std::string_view cell = attribute.cellView(row);
    putU32(out, static_cast<std::uint32_t>(cell.size()));
    bytes += cell.size();
  }
  out.reserve(out.size() + bytes);
  for (int row = 0; row < tuples; ++row) out += attribute.cellView(row);
}

// False means the column is refused; `attribute` may then already hold some cells, so the caller
// must drop it. A set bit in the bitmap also refuses the column as long as appendNull returns
// false.
bool readColumn(ByteReader& reader, Attribute& attribute, std::uint64_t tuples) {
  const std::uint8_t nullFlag = reader.u8();
  if (nullFlag > 1) return false;
  std::string_view bitmap;
  if (nullFlag == 1) bitmap = reader.bytes(static_cast<std::size_t>((tuples + 7) / 8));
  // Each cell has a 4-byte length, so a tuple count above a quarter of the bytes left cannot be
  // true. Dividing the remainder avoids multiplying an unchecked count.
  if (reader.failed() || tuples > reader.remaining() / 4) return false;
  const std::string_view lengthBytes = reader.bytes(static_cast<std::size_t>(tuples) * 4);
  ByteReader lengths(lengthBytes);
  // 64 bits wide because the sum of many u32 lengths can pass 32 bits; a wrapped sum could slip
  // through the check against the bytes left.
  std::uint64_t total = 0;
  for (std::uint64_t row = 0; row < tuples; ++row) total += lengths.u32();
  if (total > reader.remaining()) return false;
  ByteReader cells(reader.bytes(static_cast<std::size_t>(total)));
  attribute.makeRoom(static_cast<int>(tuples), static_cast<std::size_t>(total));
  // The summing loop used up the first reader, so the lengths are read a second time from their
  // start.
  lengths = ByteReader(lengthBytes);
  for (std::uint64_t row = 0; row < tuples; ++row) {
    attribute.addCell(std::string(cells.bytes(lengths.u32())));
    const bool isNull =
        !bitmap.empty() && (static_cast<unsigned char>(bitmap[row / 8]) >> (row % 8)) & 1U;
    if (isNull && !appendNull(attribute)) return false;
  }
  return !cells.failed();
}

}  // namespace

void putRelation(std::string& out, const Relation& relation, const std::vector<int>& keyColumns) {
  putString(out, relation.getTableName());
  const std::vector<Attribute>& attributes = relation.attributeList();
  putU32(out, static_cast<std::uint32_t>(attributes.size()));
  for (const Attribute& attribute : attributes) {
    putString(out, attribute.getName());
    putString(out, attribute.getType());
    putU8(out, attribute.isKey() ? 1 : 0);
  }
  putU32(out, static_cast<std::uint32_t>(keyColumns.size()));
  for (const int column : keyColumns) putU32(out, static_cast<std::uint32_t>(column));
  const int tuples = relation.getTupleCount();
  putU64(out, static_cast<std::uint64_t>(tuples));
  for (const Attribute& attribute : attributes) putColumn(out, attribute, tuples);
}

std::optional<StoredRelation> readRelation(ByteReader& reader) {
  StoredRelation stored;
  const std::string name(reader.string());
  const std::uint32_t count = reader.u32();
  // An attribute takes more than one byte, so a count above the bytes left is false. Checked
  // before reserve, which would otherwise ask for memory on the word of a damaged count.
  if (reader.failed() || count > reader.remaining()) return std::nullopt;
  std::vector<Attribute> attributes;
  attributes.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string attributeName(reader.string());
    std::string type(reader.string());
    const std::uint8_t key = reader.u8();
    if (reader.failed() || key > 1) return std::nullopt;
    attributes.emplace_back(std::move(attributeName), std::move(type), key == 1);
  }
  const std::uint32_t keyCount = reader.u32();
  if (keyCount > count) return std::nullopt;
  for (std::uint32_t i = 0; i < keyCount; ++i) {
    const std::uint32_t column = reader.u32();
    // Positions index the attribute list: with 3 attributes only 0, 1 and 2 pass.
    if (column >= count) return std::nullopt;
    stored.keyColumns.push_back(static_cast<int>(column));
  }
  const std::uint64_t tuples = reader.u64();
  // Tuple counts are int in Relation, so a larger one could not be represented.
  if (reader.failed() || tuples > static_cast<std::uint64_t>(INT32_MAX)) return std::nullopt;
  for (Attribute& attribute : attributes) {
    if (!readColumn(reader, attribute, tuples)) return std::nullopt;
  }
  stored.relation = Relation(name, std::move(attributes));
  return stored;
}

std::string relationFileBytes(const Relation& relation, const std::vector<int>& keyColumns) {
  std::string out(kRelationFileMagic);
  putU32(out, kDirectoryFormat);
  putRelation(out, relation, keyColumns);
  // The checksum is computed as an argument, before putU32 appends to `out`, so it covers
  // everything up to but not including itself.
  putU32(out, crc32(out));
  return out;
}

std::optional<StoredRelation> readRelationFile(std::string_view bytes) {
  // The 8 bytes are the version and the checksum, 4 each. This also keeps the subtractions of 4
  // below from wrapping around.
  if (bytes.size() < kRelationFileMagic.size() + 8) return std::nullopt;
  if (bytes.substr(0, kRelationFileMagic.size()) != kRelationFileMagic) return std::nullopt;
  const std::string_view body = bytes.substr(0, bytes.size() - 4);
  ByteReader check(bytes.substr(bytes.size() - 4));
  if (check.u32() != crc32(body)) return std::nullopt;
  ByteReader reader(body.substr(kRelationFileMagic.size()));
  const std::uint32_t version = reader.u32();
  if (version == 0 || version > kDirectoryFormat) return std::nullopt;
  std::optional<StoredRelation> stored = readRelation(reader);
  // Bytes left over after the relation refuse the file, even where the checksum matches.
  if (!stored || !reader.atEnd()) return std::nullopt;
  return stored;
}

}  // namespace minidb
