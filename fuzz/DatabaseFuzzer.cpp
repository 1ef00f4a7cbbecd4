// A libFuzzer target for execute mode: every line of the input goes through
// Database::execute with one database, and every SHOW result through the
// table printer. The relation files that SAVE and CLOSE write go to the
// process's scratch directory (ScratchDirectory.h), emptied before each input.
//
// After the last line the catalog must still be sound (SoundCatalog.h).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ScratchDirectory.h"
#include "SoundCatalog.h"
#include "database/Database.h"
#include "formats/TablePrinter.h"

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
    if (result.succeeded != result.error.empty())
      minidb::fuzz::fail("", "a result both failed and not");
    if (result.shown) {
      const std::string table = minidb::formatTable(*result.shown);
      if (table.empty() || table.back() != '\n')
        minidb::fuzz::fail("", "a table without its count");
    }
    if (end == std::string_view::npos) break;
    input.remove_prefix(end + 1);
  }
  minidb::fuzz::checkSound(database);
  return 0;
}
