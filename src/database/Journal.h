// The journal of a database directory: the changes since the last
// checkpoint, appended one record per durable step (a statement outside a
// transaction, a COMMIT). A record is a batch of entries, so a transaction is
// kept or lost whole:
//
//   record: u32 length, u32 its complement, u32 CRC-32 of the payload, and
//           the payload: u32 entry count, then per entry a u8 kind and a
//           string (a u32 length and its bytes).
//   kinds:  a statement's text, carried out again on replay; a whole
//           relation (database/RelationSnapshot.h) that came from outside
//           the database; the name of a relation removed.
//
// The file opens with "minidbJ\n", the format version (u32) and the
// checkpoint's generation (u64), under a CRC-32 of their own.
//
// Internal to the database layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace minidb {

struct JournalEntry {
  enum class Kind : std::uint8_t { kStatement = 1, kRelation = 2, kDrop = 3 };
  Kind kind = Kind::kStatement;
  std::string bytes;
};

using JournalBatch = std::vector<JournalEntry>;

std::string journalHeader(std::uint64_t generation);
// The framed record of `batch`.
std::string journalRecord(const JournalBatch& batch);

// What a journal's bytes hold.
struct JournalScan {
  enum class Outcome {
    kWhole,
    // The last record was cut short or failed its checksum, as a crash in
    // the middle of writing it leaves: the records before it stand.
    kTailDropped,
    // The header or a record followed by more is damaged.
    kDamaged,
  };
  Outcome outcome = Outcome::kWhole;
  std::vector<JournalBatch> batches;
  std::uint64_t generation = 0;
  // The bytes up to the end of the last whole record.
  std::size_t wholeLength = 0;
  // Why the tail was dropped or the journal is damaged.
  std::string why;
};

JournalScan scanJournal(std::string_view bytes);

}  // namespace minidb
