// A libFuzzer target for execute mode: the input's lines are split into
// statements as the shell splits them, each statement goes through
// Database::execute with one database, and every SHOW result through the
// table printer. The relation files that SAVE and CLOSE write go to the
// process's scratch directory (ScratchDirectory.h), emptied before each input.
//
// After the last line the catalog must still be sound (SoundCatalog.h).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ScratchDirectory.h"
#include "SoundCatalog.h"
#include "database/Database.h"
#include "formats/TablePrinter.h"
#include "grammar/StatementSplitter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static minidb::fuzz::ScratchDirectory scratch;
  static const bool entered = (scratch.enter(), true);
  (void)entered;
  scratch.empty();
  std::string_view input(reinterpret_cast<const char*>(data), size);
  minidb::Database database;
  minidb::StatementSplitter splitter;
  std::vector<minidb::InputPiece> pieces;
  // Every piece between line feeds is a line, the last one too.
  for (long number = 1;; ++number) {
    const std::size_t end = input.find('\n');
    splitter.addLine(input.substr(0, end), number, pieces);
    for (const minidb::InputPiece& piece : pieces) {
      // A statement that began on an earlier line holds the line breaks.
      if (piece.line > number ||
          (piece.line < number) != (piece.text.find('\n') != piece.text.npos))
        minidb::fuzz::fail("", "a statement that begins where it cannot");
      // A command goes to the database as a statement, to be refused.
      const minidb::ExecuteResult result = database.execute(piece.text);
      if (result.succeeded != result.error.empty())
        minidb::fuzz::fail("", "a result both failed and not");
      if (result.shown) {
        const std::string table = minidb::formatTable(*result.shown);
        if (table.empty() || table.back() != '\n')
          minidb::fuzz::fail("", "a table without its count");
      }
    }
    if (end == std::string_view::npos) break;
    input.remove_prefix(end + 1);
  }
  long start = 0;
  if (!splitter.finish(start) && (splitter.inStatement() || start < 1))
    minidb::fuzz::fail("", "an unfinished statement kept after the end of the input");
  minidb::fuzz::checkSound(database);
  return 0;
}
