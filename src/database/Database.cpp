#include "database/Database.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

#include "database/Catalog.h"
#include "database/ChangeStatements.h"
#include "database/DatabaseDirectory.h"
#include "database/ExpressionStatements.h"
#include "database/FileStatements.h"
#include "database/RelationStatements.h"
#include "database/StoredBytes.h"
#include "formats/RelationFile.h"
#include "grammar/Statement.h"
#include "io/FileError.h"
#include "io/FileSystem.h"
#include "types/Interruption.h"

namespace minidb {

namespace {

constexpr const char* kOutOfMemory = "out of memory";
constexpr const char* kInterrupted = "interrupted";
constexpr const char* kNoStatement = "the text holds no statement";
constexpr const char* kAlreadyInTransaction = "a transaction is already open";
constexpr const char* kNoTransaction = "no transaction is open";
constexpr const char* kSaveInTransaction = "cannot save a database while a transaction is open";

// A refusal; `exit` when the statement refused was EXIT, which ends the
// session all the same.
ExecuteResult failure(std::string error, bool exit = false) {
  ExecuteResult result;
  result.succeeded = false;
  result.error = std::move(error);
  result.exit = exit;
  return result;
}

}  // namespace

// A relation as a transaction began with it.
struct SavedRelation {
  Relation relation;
  std::vector<int> keyColumns;
};

struct Database::State {
  Catalog catalog;
  bool keepsLog = false;
  // Each statement is read into this one value, which lends its storage to
  // the next.
  Statement reading;
  // The directory, for a database that has one.
  std::unique_ptr<DatabaseDirectory> directory;
  FileSystem* files = nullptr;
  // While a transaction is open: the relations as of its BEGIN (sharing
  // their cells with the catalog's until these change) and the journal
  // entries its COMMIT writes.
  bool inTransaction = false;
  std::vector<SavedRelation> beforeTransaction;
  JournalRecord pending;
  // The record of one statement outside a transaction, kept for its room.
  JournalRecord single;
  // The entry of the INSERT ... VALUES being carried out, made before it
  // changes anything (it may take the tokens' texts).
  std::string insertRecord;

  // Reads the statement `text` and carries it out.
  ExecuteResult readAndCarryOut(std::string_view text);
  // Carries out a statement that has been read; may throw std::bad_alloc,
  // having changed nothing.
  ExecuteResult carryOut(Statement& statement, std::string_view text);
  ExecuteResult carryOutTransaction(TransactionStatement::Kind kind);
  // The record that the next change goes into.
  JournalRecord& record() { return inTransaction ? pending : single; }
  // Makes the change just added to record() durable: at once outside a
  // transaction, at COMMIT inside one. A change that cannot be written is
  // undone in memory and refused.
  ExecuteResult keep();
  std::vector<CatalogRelation> catalogRelations() const;
  std::vector<SavedRelation> savedRelations() const;
  void restore(std::vector<SavedRelation> saved);
  // Empties the catalog and fills it with what the directory holds.
  bool load(DatabaseDirectory::Contents contents, std::string& error);
  // Brings memory back to what the directory holds after a change that
  // could not be written.
  void reloadAfterFailedWrite();
  void checkpointIfDue();
};

namespace {

// Carries out each kind of statement against the catalog: true when it is
// done, false with `error` set when it is refused.
struct StatementCarrier {
  Catalog& catalog;
  std::optional<Relation>& shown;
  std::string& error;
  std::vector<std::string>& notices;

  bool operator()(const CreateStatement& statement) {
    return createTable(catalog, statement, error);
  }
  bool operator()(const DropStatement& statement) { return dropTable(catalog, statement, error); }
  bool operator()(InsertValuesStatement& statement) {
    return insertValues(catalog, statement, error);
  }
  bool operator()(const InsertRelationStatement& statement) {
    return insertRelation(catalog, statement, error);
  }
  bool operator()(const UpdateStatement& statement) { return update(catalog, statement, error); }
  bool operator()(const DeleteStatement& statement) {
    return deleteFrom(catalog, statement, error);
  }
  bool operator()(const ShowStatement& statement) {
    const bool name = statement.expression.size() == 1 && !statement.expression.front().quoted;
    if (name) return showRelation(catalog, statement, shown, error);
    return showExpression(catalog, statement, shown, error);
  }
  bool operator()(const AssignStatement& statement) { return assign(catalog, statement, error); }
  bool operator()(const FileStatement& statement) {
    return carryOutFileStatement(catalog, statement, error, &notices);
  }
  bool operator()(const CommentStatement&) { return true; }
  bool operator()(const ExitStatement&) { return true; }
  bool operator()(const TransactionStatement&) { return true; }
};

// Adds the record of `statement`, carried out from `text` with success, to
// `record`. OPEN records the tuples themselves: the database never depends
// on the file. Only OPEN's record may run out of memory, the others having
// their room made before.
void recordChange(const Catalog& catalog, const Statement& statement, std::string_view text,
                  std::string_view insert, JournalRecord& record) {
  if (std::holds_alternative<InsertValuesStatement>(statement)) {
    record.add(JournalEntry::Kind::kInsertValues, insert);
    return;
  }
  if (const auto* file = std::get_if<FileStatement>(&statement)) {
    const std::string& name = file->relation.text;
    if (file->kind == FileStatement::Kind::kClose) {
      record.add(JournalEntry::Kind::kDrop, name);
    } else if (file->kind == FileStatement::Kind::kOpen) {
      std::string bytes;
      putRelation(bytes, *catalog.findRelation(name), catalog.keyColumns(name));
      record.add(JournalEntry::Kind::kRelation, bytes);
    }
    return;
  }
  record.add(JournalEntry::Kind::kStatement, text);
}

// An INSERT ... VALUES as its journal entry: the relation's name, then each
// value token's quoted flag and text.
void putInsertValues(std::string& out, const InsertValuesStatement& statement) {
  out.clear();
  putString(out, statement.relation.text);
  putU32(out, static_cast<std::uint32_t>(statement.values.size()));
  for (const Token& value : statement.values) {
    putU8(out, value.quoted ? 1 : 0);
    putString(out, value.text);
  }
}

bool readInsertValues(std::string_view bytes, InsertValuesStatement& statement) {
  ByteReader reader(bytes);
  statement.relation = Token{std::string(reader.string()), false, 3};
  const std::uint32_t count = reader.u32();
  if (reader.failed() || count > reader.remaining() / 5) return false;
  statement.values.clear();
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t quoted = reader.u8();
    statement.values.push_back(
        Token{std::string(reader.string()), quoted == 1, static_cast<int>(7 + 2 * i)});
    if (quoted > 1) return false;
  }
  return !reader.failed() && reader.atEnd();
}

// Whether `statement` would change the database if carried out.
bool changes(const Statement& statement) {
  if (const auto* file = std::get_if<FileStatement>(&statement)) {
    return file->kind != FileStatement::Kind::kSave;
  }
  return !std::holds_alternative<ShowStatement>(statement) &&
         !std::holds_alternative<CommentStatement>(statement) &&
         !std::holds_alternative<ExitStatement>(statement) &&
         !std::holds_alternative<TransactionStatement>(statement);
}

// Whether the two relations are the same, attribute for attribute, sharing
// their cells.
bool sameRelation(const Relation& a, const Relation& b) {
  const std::vector<Attribute>& left = a.attributeList();
  const std::vector<Attribute>& right = b.attributeList();
  if (left.size() != right.size()) return false;
  for (std::size_t i = 0; i < left.size(); ++i) {
    const bool bothEmpty = left[i].getSize() == 0 && right[i].getSize() == 0;
    if (left[i].getName() != right[i].getName() || left[i].getType() != right[i].getType() ||
        left[i].isKey() != right[i].isKey() || !(bothEmpty || left[i].sharesCellsWith(right[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

Database::Database(CommandLogging logging) : state(std::make_unique<State>()) {
  state->keepsLog = logging == CommandLogging::kKept;
}

Database::~Database() { close(); }

OpenedDatabase Database::open(std::string path, OpenOptions options) {
  OpenedDatabase opened;
  try {
    auto database = std::make_unique<Database>(options.logging);
    State& state = *database->state;
    state.files = options.fileSystem != nullptr ? options.fileSystem : &systemFileSystem();
    auto directory =
        std::make_unique<DatabaseDirectory>(*state.files, path, options.checkpointBytes);
    DatabaseDirectory::Contents contents;
    if (!directory->open(contents, opened.error)) return opened;
    opened.notice = std::move(contents.notice);
    if (!state.load(std::move(contents), opened.error)) return opened;
    state.directory = std::move(directory);
    opened.database = std::move(database);
  } catch (const std::bad_alloc&) {
    opened.database.reset();
    opened.error = kOutOfMemory;
  }
  return opened;
}

bool Database::State::load(DatabaseDirectory::Contents contents, std::string& error) {
  const UninterruptibleSection whole;
  for (const std::string& name : catalog.relationNames()) catalog.drop(name);
  for (StoredRelation& stored : contents.relations) {
    if (!enterRelation(catalog, std::move(stored.relation), error, std::move(stored.keyColumns),
                       CellCheck::kWritten)) {
      return false;
    }
  }
  std::size_t number = 0;
  for (const JournalBatch& batch : contents.batches) {
    ++number;
    for (const JournalEntry& entry : batch) {
      std::string why;
      bool done = false;
      if (entry.kind == JournalEntry::Kind::kInsertValues) {
        InsertValuesStatement insert;
        done = readInsertValues(entry.bytes, insert) && insertValues(catalog, insert, why);
      } else if (entry.kind == JournalEntry::Kind::kStatement) {
        Statement statement;
        std::optional<Relation> shown;
        std::vector<std::string> notices;
        done = readStatement(entry.bytes, statement, why) && changes(statement) &&
               !std::holds_alternative<FileStatement>(statement) &&
               std::visit(StatementCarrier{catalog, shown, why, notices}, statement);
      } else if (entry.kind == JournalEntry::Kind::kRelation) {
        ByteReader reader(entry.bytes);
        std::optional<StoredRelation> stored = readRelation(reader);
        done =
            stored && reader.atEnd() &&
            enterRelation(catalog, std::move(stored->relation), why, std::move(stored->keyColumns));
      } else {
        done = catalog.drop(entry.bytes);
      }
      if (!done) {
        error = "the journal of " + (directory ? directory->path() : std::string("the database")) +
                " is damaged (record " + std::to_string(number) + " cannot be carried out" +
                (why.empty() ? "" : ": " + why) + ")";
        return false;
      }
    }
  }
  return true;
}

CloseResult Database::close() {
  CloseResult result;
  State& s = *state;
  if (s.inTransaction) s.restore(std::move(s.beforeTransaction));
  s.inTransaction = false;
  s.beforeTransaction.clear();
  s.pending.clear();
  if (!s.directory) return result;
  try {
    if (!s.directory->brokenBy().empty()) {
      result.checkpointWritten = false;
      result.error = s.directory->brokenBy();
    } else if (s.directory->changedSinceCheckpoint() &&
               !s.directory->checkpoint(s.catalogRelations(), result.error)) {
      result.checkpointWritten = false;
    }
  } catch (const std::bad_alloc&) {
    result.checkpointWritten = false;
    result.error = kOutOfMemory;
  }
  s.directory.reset();
  return result;
}

bool Database::inTransaction() const { return state->inTransaction; }

std::string Database::directory() const {
  return state->directory ? state->directory->path() : std::string();
}

std::string Database::saveTo(std::string path) {
  if (state->inTransaction) return kSaveInTransaction;
  const InterruptibleSection interruptible;
  try {
    FileSystem& files = state->files != nullptr ? *state->files : systemFileSystem();
    int failure = files.checkDirectory(path);
    bool made = false;
    if (failure == ENOENT) {
      failure = files.createDirectory(path);
      made = failure == 0;
    }
    if (failure == ENOTDIR) return path + " is not a directory";
    if (failure != 0) return "cannot create " + path + ": " + fileErrorText(failure);
    std::vector<std::string> names;
    failure = files.listDirectory(path, names);
    if (failure != 0) return "cannot read " + path + ": " + fileErrorText(failure);
    if (!names.empty()) return path + " is not empty";
    std::string error = DatabaseDirectory::create(files, path, state->catalogRelations());
    if (!error.empty() && made) files.removeDirectory(path);
    return error;
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

std::vector<CatalogRelation> Database::State::catalogRelations() const {
  std::vector<CatalogRelation> relations;
  for (const std::string& name : catalog.relationNames()) {
    relations.push_back({catalog.findRelation(name), catalog.keyColumns(name)});
  }
  return relations;
}

std::vector<SavedRelation> Database::State::savedRelations() const {
  std::vector<SavedRelation> saved;
  for (const std::string& name : catalog.relationNames()) {
    saved.push_back({*catalog.findRelation(name), catalog.keyColumns(name)});
  }
  return saved;
}

void Database::State::restore(std::vector<SavedRelation> saved) {
  const UninterruptibleSection whole;
  // The indexes of the relations that did not change are kept; the others
  // are built again.
  struct Current {
    Relation relation;
    KeyIndex key;
    std::vector<ValueType> types;
  };
  std::vector<std::pair<std::string, Current>> current;
  for (const std::string& name : catalog.relationNames()) {
    std::string unused;
    const Catalog::Entry entry = catalog.find(name, unused);
    current.push_back({name, Current{*entry.relation, std::move(*entry.key), *entry.types}});
    catalog.drop(name);
  }
  for (SavedRelation& relation : saved) {
    const std::string name = relation.relation.getTableName();
    auto found = std::find_if(current.begin(), current.end(),
                              [&name](const auto& entry) { return entry.first == name; });
    if (found != current.end() && sameRelation(found->second.relation, relation.relation) &&
        found->second.key.keyColumns() == relation.keyColumns) {
      catalog.add(std::move(relation.relation), std::move(found->second.key),
                  std::move(found->second.types));
      continue;
    }
    KeyIndex key(relation.keyColumns);
    key.rebuild(relation.relation);
    std::vector<ValueType> types;
    for (const Attribute& attribute : relation.relation.attributeList()) {
      std::string unused;
      types.push_back(attributeType(attribute, unused).value_or(ValueType{}));
    }
    catalog.add(std::move(relation.relation), std::move(key), std::move(types));
  }
}

ExecuteResult Database::execute(std::string_view text) { return state->readAndCarryOut(text); }

ExecuteResult Database::State::readAndCarryOut(std::string_view text) {
  bool exit = false;
  // A statement checks for an interrupt only while nothing it did shows.
  const InterruptibleSection interruptible;
  try {
    Statement& statement = reading;
    std::string error;
    const bool read = readStatement(text, statement, error);
    exit = std::holds_alternative<ExitStatement>(statement);
    if (read && std::holds_alternative<CommentStatement>(statement)) error = kNoStatement;
    ExecuteResult result =
        read && error.empty() ? carryOut(statement, text) : failure(std::move(error));
    result.exit = exit;
    return result;
  } catch (const std::bad_alloc&) {
    return failure(kOutOfMemory, exit);
  } catch (const Interrupted&) {
    return failure(kInterrupted, exit);
  }
}

ExecuteResult Database::State::carryOut(Statement& statement, std::string_view text) {
  if (const auto* transaction = std::get_if<TransactionStatement>(&statement)) {
    return carryOutTransaction(transaction->kind);
  }
  if (directory && changes(statement) && !directory->brokenBy().empty()) {
    return failure(directory->brokenBy());
  }
  ExecuteResult result;
  std::string error;
  // The record's room is made before the change, so that running out of
  // memory for it changes nothing.
  const bool recorded = directory && changes(statement);
  if (recorded) {
    if (const auto* insert = std::get_if<InsertValuesStatement>(&statement)) {
      putInsertValues(insertRecord, *insert);
    }
    record().reserveFor(std::max(text.size() + insertRecord.size(), std::size_t{64}));
  }
  if (!std::visit(StatementCarrier{catalog, result.shown, error, result.notices}, statement)) {
    return failure(std::move(error));
  }
  if (!recorded) return result;
  const auto* file = std::get_if<FileStatement>(&statement);
  if (file != nullptr && file->kind == FileStatement::Kind::kSave) return result;
  try {
    recordChange(catalog, statement, text, insertRecord, record());
  } catch (const std::bad_alloc&) {
    // Only OPEN's record is made after its change, which is then undone.
    if (file != nullptr) catalog.drop(file->relation.text);
    return failure(kOutOfMemory);
  }
  ExecuteResult kept = keep();
  if (!kept.succeeded) return kept;
  return result;
}

ExecuteResult Database::State::carryOutTransaction(TransactionStatement::Kind kind) {
  switch (kind) {
    case TransactionStatement::Kind::kBegin:
      if (inTransaction) return failure(kAlreadyInTransaction);
      beforeTransaction = savedRelations();
      pending.clear();
      inTransaction = true;
      return ExecuteResult{};
    case TransactionStatement::Kind::kCommit: {
      if (!inTransaction) return failure(kNoTransaction);
      if (directory && !pending.empty()) {
        std::string error;
        const UninterruptibleSection durable;
        // Refused, the transaction stays open as it was.
        if (!directory->append(pending.framed(), error)) return failure(std::move(error));
      }
      inTransaction = false;
      beforeTransaction.clear();
      pending.clear();
      checkpointIfDue();
      return ExecuteResult{};
    }
    case TransactionStatement::Kind::kRollback:
      if (!inTransaction) return failure(kNoTransaction);
      restore(std::move(beforeTransaction));
      inTransaction = false;
      beforeTransaction.clear();
      pending.clear();
      return ExecuteResult{};
  }
  return ExecuteResult{};
}

ExecuteResult Database::State::keep() {
  if (!directory || inTransaction) return ExecuteResult{};
  const UninterruptibleSection durable;
  std::string error;
  const bool appended = directory->append(single.framed(), error);
  single.clear();
  if (!appended) {
    reloadAfterFailedWrite();
    return failure(std::move(error));
  }
  checkpointIfDue();
  return ExecuteResult{};
}

void Database::State::reloadAfterFailedWrite() {
  std::string error;
  try {
    DatabaseDirectory::Contents contents;
    if (directory->reread(contents, error) && load(std::move(contents), error)) return;
  } catch (const std::bad_alloc&) {
    error = kOutOfMemory;
  }
  // Memory may now hold what the disk lacks: nothing more is written.
  directory->refuseWrites("cannot read the database back: " + error);
}

void Database::State::checkpointIfDue() {
  if (!directory || !directory->wantsCheckpoint()) return;
  // The change is durable already: a checkpoint that fails leaves the
  // journal to be read, and is tried again later.
  std::string error;
  directory->checkpoint(catalogRelations(), error);
}

void Database::log(std::string line) {
  if (state->keepsLog) state->catalog.log(std::move(line));
}

bool Database::saveLog(const std::string& path, std::string& reason) const {
  int error = 0;
  if (state->catalog.saveLog(path, error)) return true;
  reason = fileErrorText(error);
  return false;
}

std::vector<std::string> Database::relationNames() const { return state->catalog.relationNames(); }

const Relation* Database::findRelation(const std::string& name) const {
  return state->catalog.findRelation(name);
}

std::string Database::schema(const std::string& name) const {
  const Relation* relation = state->catalog.findRelation(name);
  return relation == nullptr ? "" : createTableText(*relation, state->catalog.keyColumns(name));
}

ExecuteResult Database::addRelation(Relation relation) {
  const InterruptibleSection interruptible;
  try {
    std::string error;
    if (state->directory && !state->directory->brokenBy().empty()) {
      return failure(state->directory->brokenBy());
    }
    if (!enterRelation(state->catalog, std::move(relation), error)) {
      return failure(std::move(error));
    }
    if (!state->directory) return ExecuteResult{};
    const std::string name = state->catalog.relationNames().back();
    try {
      std::string bytes;
      putRelation(bytes, *state->catalog.findRelation(name), state->catalog.keyColumns(name));
      state->record().add(JournalEntry::Kind::kRelation, bytes);
    } catch (const std::bad_alloc&) {
      state->catalog.drop(name);
      throw;
    }
    return state->keep();
  } catch (const std::bad_alloc&) {
    return failure(kOutOfMemory);
  } catch (const Interrupted&) {
    return failure(kInterrupted);
  }
}

}  // namespace minidb
