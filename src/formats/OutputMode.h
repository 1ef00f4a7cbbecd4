// The ways SHOW prints a relation, chosen with the shell's .mode:
//
//   table     a header of names, a rule, one line per tuple, the count
//   box       the same cells drawn with box-drawing characters, the count
//   markdown  a GitHub table, "|" in a cell written "\|"
//   csv       RFC 4180, CRLF line ends, the empty text as ""
//   tsv       tab-separated, "\t", "\n" and "\\" for a tab, a line break
//             and a backslash in a cell
//   list      fields separated by "|"
//   line      each tuple as lines "name = value", a blank line between
//   json      one array of objects, numbers as JSON numbers
//
// In table, box and markdown each column is as wide as its widest cell or
// name, counted in characters (types/Utf8.h), names and text cells
// standing left and number cells right. csv, tsv and list begin with a line
// of the names unless the settings leave it out. Only table and box print a
// count. Every line ends with "\n", except csv's, which end with "\r\n".
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "storage/Relation.h"

namespace minidb {

enum class OutputMode { kTable, kBox, kMarkdown, kCsv, kTsv, kList, kLine, kJson };

// The names of the modes, in the order above, separated by "|".
inline constexpr std::string_view kOutputModeNames = "table|box|markdown|csv|tsv|list|line|json";

// The mode called `name` ("box"); nothing for any other word.
std::optional<OutputMode> outputModeNamed(std::string_view name);

// The name of `mode`, as outputModeNamed reads it.
std::string_view outputModeName(OutputMode mode);

struct OutputSettings {
  OutputMode mode = OutputMode::kTable;
  // Whether csv, tsv and list begin with the line of names; the other modes
  // always show the names.
  bool headers = true;
};

// Takes the text formatted so far out of `buffer` (writing it somewhere, and
// usually leaving the buffer empty) and says whether formatting goes on.
using PieceWriter = std::function<bool(std::string& buffer)>;

// Appends `relation`, printed as `settings` say, to `buffer`. With
// `writePiece`, the buffer is handed to it whenever it has grown past a few
// tens of KiB at the end of a tuple, and once more at the end, so that a
// large relation need not be held as text all at once; formatting stops
// when writePiece returns false, and so does this function, returning
// false. Throws std::bad_alloc when memory runs out.
bool formatRelation(const Relation& relation, const OutputSettings& settings, std::string& buffer,
                    const PieceWriter& writePiece = {});

}  // namespace minidb
