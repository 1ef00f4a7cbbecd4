// A libFuzzer target for execute mode: every line of the input goes through
// Database::execute with one database, and every SHOW result through the
// table printer. The relation files that SAVE and CLOSE write go to the
// process's scratch directory (ScratchDirectory.h), emptied before each input.
//
// After the last line the catalog must still be sound, whatever the lines
// were: every relation well formed (each attribute one cell per tuple),
// every cell a value of its attribute's type in stored form, and no two
// tuples equal on the key. A refused or half-applied statement that broke
// one of these aborts the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ScratchDirectory.h"
#include "database/Database.h"
#include "database/KeyIndex.h"
#include "formats/TablePrinter.h"
#include "types/Values.h"

namespace {

void fail(const std::string& relation, const char* what) {
  std::fprintf(stderr, "minidb database fuzzer: %s: %s\n", relation.c_str(), what);
  std::abort();
}

// The positions of the key attributes, as the database defines the key.
std::vector<int> keyColumns(const minidb::Relation& relation) {
  std::vector<int> flagged;
  std::vector<int> all;
  for (int k = 0; k < relation.getSize(); ++k) {
    all.push_back(k);
    if (relation.attributeList()[static_cast<std::size_t>(k)].isKey()) flagged.push_back(k);
  }
  return flagged.empty() ? all : flagged;
}

void checkSound(const minidb::Database& database) {
  for (const std::string& name : database.relationNames()) {
    const minidb::Relation* relation = database.findRelation(name);
    if (relation == nullptr) fail(name, "listed but not found");
    const int rows = relation->getTupleCount();
    for (const minidb::Attribute& attribute : relation->attributeList()) {
      if (attribute.getSize() != rows) fail(name, "attributes of unequal length");
      const std::optional<minidb::ValueType> type = minidb::readTypeText(attribute.getType());
      if (!type) fail(name, "an attribute of no type");
      for (const std::string& cell : attribute.cells()) {
        std::string value = cell;
        std::string error;
        if (!minidb::checkValue(*type, value, attribute.getName(), error) || value != cell) {
          fail(name, "a cell that is not a stored value of its type");
        }
      }
    }
    minidb::KeyIndex key(keyColumns(*relation));
    if (key.rebuild(*relation) >= 0) fail(name, "two tuples equal on the key");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static minidb::fuzz::ScratchDirectory scratch;
  static const bool entered = (scratch.enter(), true);
  (void)entered;
  scratch.empty();
  std::string_view input(reinterpret_cast<const char*>(data), size);
  minidb::Database database;
  // Every piece between line feeds is a line, the last one too.
  for (;;) {
    const std::size_t end = input.find('\n');
    const minidb::ExecuteResult result = database.execute(std::string(input.substr(0, end)));
    if (result.succeeded != result.error.empty()) fail("", "a result both failed and not");
    if (result.shown) {
      const std::string table = minidb::formatTable(*result.shown);
      if (table.empty() || table.back() != '\n') fail("", "a table without its count");
    }
    if (end == std::string_view::npos) break;
    input.remove_prefix(end + 1);
  }
  checkSound(database);
  return 0;
}
