/*
 * Formats a relation by handing formatRelation default OutputSettings and a string to fill.
 */
#include "formats/TablePrinter.h"

#include "formats/OutputMode.h"

namespace minidb {

std::string formatTable(const Relation& relation) {
  std::string out;
  formatRelation(relation, OutputSettings{}, out);
  return out;
}

}  // namespace minidb
