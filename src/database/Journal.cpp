/*
 * Writes and reads back a journal: a header followed by records, each holding one batch of entries
 * behind a small frame. The writing side builds strings in memory, and the scan walks the same
 * layout from the front, collecting batches until the bytes end or stop making sense. Its main
 * work is telling an unfinished end, which is dropped, from damage, which is reported as such.
 * Header and frame sizes are shared by both sides and must change together.
 */
#include "database/Journal.h"

#include <algorithm>
#include <new>
#include <utility>

#include "database/RelationSnapshot.h"
#include "database/StoredBytes.h"

namespace minidb {

namespace {

constexpr std::string_view kJournalMagic = "minidbJ\n";
// The magic, the format version, the generation and the checksum: 24 bytes.
constexpr std::size_t kHeaderSize = 8 + 4 + 8 + 4;
// The payload's length, the complement of that length, and the payload's checksum, four bytes
// each.
constexpr std::size_t kFrameSize = 12;

bool decodeBatch(std::string_view payload, JournalBatch& batch) {
  ByteReader reader(payload);
  const std::uint32_t count = reader.u32();
  // An entry takes at least five bytes, so a count the payload cannot hold is refused before the
  // loop: with 12 bytes left, 12 / 5 allows two entries at most.
  if (count > reader.remaining() / 5) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t kind = reader.u8();
    const std::string_view bytes = reader.string();
    if (reader.failed() || kind < 1 || kind > 3) return false;
    batch.push_back({static_cast<JournalEntry::Kind>(kind), std::string(bytes)});
  }
  // Bytes left over after the last entry make the batch invalid too.
  return reader.atEnd();
}

bool allZero(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == '\0'; });
}

}  // namespace

std::string journalHeader(std::uint64_t generation) {
  std::string out(kJournalMagic);
  putU32(out, kDirectoryFormat);
  putU64(out, generation);
  // The checksum covers everything before it, the magic included; the scan checks the same first
  // 20 bytes.
  putU32(out, crc32(out));
  return out;
}

std::string journalRecord(const JournalBatch& batch) {
  std::string payload;
  putU32(payload, static_cast<std::uint32_t>(batch.size()));
  for (const JournalEntry& entry : batch) {
    putU8(payload, static_cast<std::uint8_t>(entry.kind));
    putString(payload, entry.bytes);
  }
  std::string out;
  out.reserve(kFrameSize + payload.size());
  const auto length = static_cast<std::uint32_t>(payload.size());
  putU32(out, length);
  putU32(out, ~length);
  putU32(out, crc32(payload));
  out += payload;
  return out;
}

JournalScan scanJournal(std::string_view bytes) {
  JournalScan scan;
  const auto damaged = [&scan](std::string why) {
    scan.outcome = JournalScan::Outcome::kDamaged;
    scan.why = std::move(why);
    return std::move(scan);
  };
  if (bytes.size() < kHeaderSize || bytes.substr(0, kJournalMagic.size()) != kJournalMagic) {
    return damaged("its header is damaged");
  }
  ByteReader header(bytes.substr(kJournalMagic.size(), kHeaderSize - kJournalMagic.size()));
  const std::uint32_t version = header.u32();
  scan.generation = header.u64();
  if (header.u32() != crc32(bytes.substr(0, kHeaderSize - 4)) || version == 0 ||
      version > kDirectoryFormat) {
    return damaged("its header is damaged");
  }
  std::size_t at = kHeaderSize;
  // Marks the end of the last record accepted so far. It moves only after a batch is kept, so a
  // dropped tail lies wholly behind it.
  scan.wholeLength = at;
  std::size_t number = 0;
  while (at < bytes.size()) {
    ++number;
    const std::string_view rest = bytes.substr(at);
    const auto cutShort = [&scan, number]() {
      scan.outcome = JournalScan::Outcome::kTailDropped;
      scan.why = "its last record (" + std::to_string(number) + ") was cut short";
      return std::move(scan);
    };
    // A crash may leave the end of a file that grew as zeros.
    if (rest.size() < kFrameSize || allZero(rest)) return cutShort();
    ByteReader frame(rest.substr(0, kFrameSize));
    const std::uint32_t length = frame.u32();
    const std::uint32_t complement = frame.u32();
    const std::uint32_t checksum = frame.u32();
    // With a length that cannot be relied on, the start of the next record is unknown, so this is
    // damage even at the end of the file.
    if (length != ~complement) {
      return damaged("record " + std::to_string(number) + " is damaged");
    }
    // The length is confirmed but runs past the end, so the record was not fully written.
    // Subtracting is fine because at least a whole frame is present.
    if (length > rest.size() - kFrameSize) return cutShort();
    const std::string_view payload = rest.substr(kFrameSize, length);
    const bool last = kFrameSize + length == rest.size();
    JournalBatch batch;
    if (checksum != crc32(payload) || !decodeBatch(payload, batch)) {
      // A bad payload counts as an unfinished write only when nothing follows it: length 30 with
      // 42 bytes left is the last record. With more bytes behind it, the journal is damaged.
      if (!last) return damaged("record " + std::to_string(number) + " is damaged");
      scan.outcome = JournalScan::Outcome::kTailDropped;
      scan.why = "its last record (" + std::to_string(number) + ") failed its checksum";
      return scan;
    }
    scan.batches.push_back(std::move(batch));
    at += kFrameSize + length;
    scan.wholeLength = at;
  }
  return scan;
}

}  // namespace minidb
