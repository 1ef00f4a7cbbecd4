// The table that SHOW prints: a header of attribute names, a rule, one line
// per tuple and the count of tuples:
//
//    name | kind | years
//   ------+------+-------
//    Joe  | cat  |     4
//   (1 row)
//
// Each column is as wide as its widest cell or name, counted in characters
// (UTF-8 code points, a byte that is not valid UTF-8 counting as one). Names
// and text cells stand left, the cells of a number attribute right; no
// line ends in blanks. Every line ends with "\n". This is the table mode of
// formats/OutputMode.h, which prints the other modes too.
#pragma once

#include <string>

#include "storage/Relation.h"

namespace minidb {

// The table of `relation`, lines and count. A relation without attributes
// prints its count alone.
std::string formatTable(const Relation& relation);

}  // namespace minidb
