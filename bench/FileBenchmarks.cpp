// SAVE and OPEN of a relation file: a 10^4- and a 10^6-tuple relation of three attributes
// keyed on its first (id INTEGER, name VARCHAR(16), city VARCHAR(12); a tenth
// of the cities hold a blank, so they are written quoted), on a temporary
// directory. Writing syncs the file to disk, as SAVE does. SQLite has no
// counterpart; each case checks what it wrote or read.
#include <stdlib.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Checks.h"
#include "Registration.h"
#include "database/RelationFile.h"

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
  return Relation("people", {id, name, city});
}

// A directory of the benchmark's own, removed with its files at the end.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "minidb-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) root = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    if (!root.empty()) std::filesystem::remove_all(root, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  bool ok() const { return !root.empty(); }
  std::string file(const std::string& name) const { return (root / name).string(); }

 private:
  std::filesystem::path root;
};

// Fails the run unless the relation read back is `expected`'s size and
// holds its first and last tuples.
void expectSame(benchmark::State& state, const std::optional<Relation>& opened,
                const Relation& expected, const std::string& error) {
  if (!opened) return failRun(state, "open failed: " + error);
  expectRows(state, opened->getTupleCount(), expected.getTupleCount());
  int last = expected.getTupleCount() - 1;
  if (opened->getTuple(0) != expected.getTuple(0) ||
      opened->getTuple(last) != expected.getTuple(last)) {
    failRun(state, "the relation read back differs");
  }
}

void runSave(benchmark::State& state) {
  const Relation relation = keyedRelation(static_cast<int>(state.range(0)));
  ScratchDirectory directory;
  if (!directory.ok()) return failRun(state, "no temporary directory");
  const std::string path = directory.file("people.db");
  std::string error;
  for (auto _ : state) {
    if (!saveRelationFile(relation, path, error)) return failRun(state, error);
  }
  expectSame(state, openRelationFile(path, "people", error), relation, error);
}

void runOpen(benchmark::State& state) {
  const Relation relation = keyedRelation(static_cast<int>(state.range(0)));
  ScratchDirectory directory;
  if (!directory.ok()) return failRun(state, "no temporary directory");
  const std::string path = directory.file("people.db");
  std::string error;
  if (!saveRelationFile(relation, path, error)) return failRun(state, error);
  std::optional<Relation> opened;
  for (auto _ : state) {
    opened = openRelationFile(path, "people", error);
    if (!opened) break;
  }
  expectSame(state, opened, relation, error);
}

}  // namespace

void registerFileBenchmarks(const RunMode& mode) {
  registerCase(mode, "minidb/save", kRelationSizes, runSave);
  registerCase(mode, "minidb/open", kRelationSizes, runOpen);
}

}  // namespace minidb::bench
