// SAVE and OPEN through Database::execute, of a 10^4- and a 10^6-tuple
// relation of three attributes keyed on its first (id INTEGER, name
// VARCHAR(16), city VARCHAR(12); a tenth of the cities hold a blank, so they
// are written quoted), in a temporary working directory. SAVE syncs the file
// to disk. Beside OPEN, the two other ways to the same catalog entry:
//
// - execute_saved_lines/N: the saved file's statements, each handed to
//   Database::execute as a line (logged, read, checked, inserted one by one),
//   which is what OPEN must not be slower than;
// - add_relation/N: Database::addRelation of the relation already in memory
//   (its values checked, its key index built, the table created), the part
//   of OPEN that reads no file.
//
// SQLite has no counterpart; each case checks what it wrote or read.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Checks.h"
#include "Registration.h"
#include "ScratchDirectory.h"
#include "database/Database.h"
#include "formats/RelationFile.h"

namespace minidb::bench {

namespace {

const std::vector<int> kRelationSizes = {10'000, 1'000'000};

Relation keyedRelation(int rows) {
  static const char* const kCities[] = {"Oslo", "Lima", "Pune", "Kyiv", "Rome",
                                        "Doha", "Baku", "Riga", "Bern", "New York"};
  Attribute id("id", "INTEGER", true);
  Attribute name("name", "VARCHAR(16)", false);
  Attribute city("city", "VARCHAR(12)", false);
  for (Attribute* attribute : {&id, &name, &city}) attribute->reserveCells(rows);
  for (int row = 0; row < rows; ++row) {
    // Ids spread over both signs, in an order unlike their values.
    long long value = (static_cast<long long>(row) * 7919) % rows - rows / 2;
    id.addCell(std::to_string(value));
    name.addCell("name" + std::to_string(row));
    city.addCell(kCities[row % 10]);
  }
  return Relation("t", {id, name, city});
}

// Fails the run unless the relation `database` holds as t is `expected`'s
// size and holds its first and last tuples.
void expectSame(benchmark::State& state, const Database& database, const Relation& expected) {
  const Relation* found = database.findRelation("t");
  if (found == nullptr) return failRun(state, "t is not in the catalog");
  expectRows(state, found->getTupleCount(), expected.getTupleCount());
  int last = expected.getTupleCount() - 1;
  if (found->getTuple(0) != expected.getTuple(0) ||
      found->getTuple(last) != expected.getTuple(last)) {
    failRun(state, "the relation read back differs");
  }
}

// A database holding t, and t.db saved in the working directory.
std::unique_ptr<Database> savedDatabase(benchmark::State& state, const Relation& relation) {
  auto database = std::make_unique<Database>();
  if (!database->addRelation(relation).succeeded) {
    failRun(state, "t was refused");
    return nullptr;
  }
  ExecuteResult saved = database->execute("SAVE t ;");
  if (!saved.succeeded) {
    failRun(state, saved.error);
    return nullptr;
  }
  return database;
}

void runSave(benchmark::State& state) {
  const Relation relation = keyedRelation(static_cast<int>(state.range(0)));
  ScratchDirectory directory;
  if (!directory.ok()) return failRun(state, "no temporary directory");
  std::unique_ptr<Database> database = savedDatabase(state, relation);
  if (!database) return;
  for (auto _ : state) {
    ExecuteResult saved = database->execute("SAVE t ;");
    if (!saved.succeeded) return failRun(state, saved.error);
  }
  Database other;
  ExecuteResult opened = other.execute("OPEN t ;");
  if (!opened.succeeded) return failRun(state, opened.error);
  expectSame(state, other, relation);
}

void runOpen(benchmark::State& state) {
  const Relation relation = keyedRelation(static_cast<int>(state.range(0)));
  ScratchDirectory directory;
  if (!directory.ok()) return failRun(state, "no temporary directory");
  std::unique_ptr<Database> database = savedDatabase(state, relation);
  if (!database) return;
  database->execute("DROP TABLE t ;");
  for (auto _ : state) {
    ExecuteResult opened = database->execute("OPEN t ;");
    if (!opened.succeeded) return failRun(state, opened.error);
    state.PauseTiming();
    database->execute("DROP TABLE t ;");
    state.ResumeTiming();
  }
  database->execute("OPEN t ;");
  expectSame(state, *database, relation);
}

void runExecuteSavedLines(benchmark::State& state) {
  const Relation relation = keyedRelation(static_cast<int>(state.range(0)));
  // The file's statements, without its version and checksum lines.
  std::vector<std::string> lines;
  const std::string text = relationFileText(relation);
  for (std::size_t at = text.find('\n') + 1; at < text.size();) {
    std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  lines.pop_back();
  std::unique_ptr<Database> database;
  for (auto _ : state) {
    state.PauseTiming();
    database = std::make_unique<Database>();
    state.ResumeTiming();
    for (const std::string& line : lines) {
      ExecuteResult result = database->execute(line);
      if (!result.succeeded) return failRun(state, result.error);
    }
  }
  expectSame(state, *database, relation);
}

void runAddRelation(benchmark::State& state) {
  const Relation relation = keyedRelation(static_cast<int>(state.range(0)));
  Database database;
  for (auto _ : state) {
    state.PauseTiming();
    // A copy of its own, so that entering it shares no cells with the original.
    std::vector<Attribute> columns;
    for (const Attribute& attribute : relation.attributeList()) {
      Attribute& column =
          columns.emplace_back(attribute.getName(), attribute.getType(), attribute.isKey());
      column.reserveCells(relation.getTupleCount());
      for (const std::string& cell : attribute.getValues()) column.addCell(cell);
    }
    database.execute("DROP TABLE t ;");
    state.ResumeTiming();
    ExecuteResult added = database.addRelation(Relation("t", std::move(columns)));
    if (!added.succeeded) return failRun(state, added.error);
  }
  expectSame(state, database, relation);
}

}  // namespace

void registerFileBenchmarks(const RunMode& mode) {
  registerCase(mode, "minidb/save", kRelationSizes, runSave);
  registerCase(mode, "minidb/open", kRelationSizes, runOpen);
  registerCase(mode, "minidb/execute_saved_lines", kRelationSizes, runExecuteSavedLines);
  registerCase(mode, "minidb/add_relation", kRelationSizes, runAddRelation);
}

}  // namespace minidb::bench
