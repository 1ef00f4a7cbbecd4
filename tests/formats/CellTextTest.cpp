/*
 * Checks that CellText returns the text that was added to an attribute, however the column stores
 * it. Each entry of the table generates a cell from its row number, so the same function fills the
 * column and later says what to expect.
 */
#include "formats/CellText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "storage/Attribute.h"
#include "storage/ColumnCells.h"

namespace minidb {
namespace {

using Cell = std::optional<std::string>;

// Columns long enough (past the point where a column chooses its encoding)
// to be held as integers, reals, a dictionary or text, each with NULLs.
struct Content {
  const char* name;
  Cell (*cell)(int row);
  CellEncoding encoding;
};

const Content kContents[] = {
    {"integers",
     [](int row) -> Cell {
       if (row % 7 == 3) return std::nullopt;
       // Runs from -1500004500 at row 0 through 0 at row 1500.
       return std::to_string((row - 1500) * 1000003LL);
     },
     CellEncoding::kInteger},
    {"reals",
     [](int row) -> Cell {
       if (row % 5 == 1) return std::nullopt;
       // Row 13 gives 1e-7 and row 52 gives 1e+21, exponent forms that must come back letter for
       // letter.
       if (row % 13 == 0) return std::string(row % 2 == 0 ? "1e+21" : "1e-7");
       return std::to_string(row - 1500) + ".75";
     },
     CellEncoding::kReal},
    {"words",
     [](int row) -> Cell {
       if (row % 9 == 0) return std::nullopt;
       // Only ten different words, which suits a dictionary; the texts below never repeat.
       return "w" + std::to_string(row % 10);
     },
     CellEncoding::kDictionary},
    {"texts",
     [](int row) -> Cell {
       if (row % 11 == 0) return std::nullopt;
       return "t" + std::to_string(row);
     },
     CellEncoding::kText},
};

TEST(CellTextTest, GivesEveryCellAsTheAttributeViewsItInEveryEncoding) {
  for (const Content& content : kContents) {
    Attribute attribute("a", "T", false);
    const int rows = 3000;
    for (int row = 0; row < rows; ++row) {
      const Cell cell = content.cell(row);
      if (cell) {
        attribute.addCell(*cell);
      } else {
        attribute.addNull();
      }
    }
    // Without this check a column stored another way could pass while the intended encoding went
    // untested.
    ASSERT_EQ(attribute.columnCells().encoding(), content.encoding) << content.name;
    const CellText text(attribute);
    for (int row = -1; row <= rows; ++row) {
      // Rows -1 and 3000 lie just outside the column and must read as empty, as NULL does.
      const Cell cell = row >= 0 && row < rows ? content.cell(row) : Cell("");
      EXPECT_EQ(text(row), cell.value_or("")) << content.name << " row " << row;
    }
  }
}

}  // namespace
}  // namespace minidb
