#include "formats/SqlDump.h"

#include <string_view>
#include <vector>

#include "types/Values.h"

namespace minidb {

namespace {

void appendQuoted(std::string& out, std::string_view text, char quote) {
  out.push_back(quote);
  for (char c : text) {
    if (c == quote) out.push_back(quote);
    out.push_back(c);
  }
  out.push_back(quote);
}

void appendNameList(std::string& out, const std::vector<const Attribute*>& attributes) {
  for (std::size_t i = 0; i < attributes.size(); ++i) {
    if (i > 0) out.append(", ");
    appendQuoted(out, attributes[i]->getName(), '"');
  }
}

}  // namespace

std::string relationAsSql(const Relation& relation) {
  const std::vector<Attribute>& attributes = relation.attributeList();
  const std::string table = relation.getTableName();
  std::vector<const Attribute*> keyAttributes;
  std::vector<const Attribute*> allAttributes;
  std::vector<bool> integer;
  for (const Attribute& attribute : attributes) {
    allAttributes.push_back(&attribute);
    if (attribute.isKey()) keyAttributes.push_back(&attribute);
    integer.push_back(attribute.getType() == "INTEGER");
  }

  std::string out = "CREATE TABLE ";
  appendQuoted(out, table, '"');
  out.append(" (");
  for (std::size_t i = 0; i < attributes.size(); ++i) {
    if (i > 0) out.append(", ");
    appendQuoted(out, attributes[i].getName(), '"');
    out.push_back(' ');
    out.append(integer[i] ? "BIGINT" : attributes[i].getType());
  }
  if (!attributes.empty()) {
    out.append(keyAttributes.empty() ? ", UNIQUE (" : ", PRIMARY KEY (");
    appendNameList(out, keyAttributes.empty() ? allAttributes : keyAttributes);
    out.push_back(')');
  }
  out.append(");\n");

  std::string insertStart = "INSERT INTO ";
  appendQuoted(insertStart, table, '"');
  insertStart.append(" VALUES (");
  const int rows = relation.getTupleCount();
  for (int row = 0; row < rows; ++row) {
    out.append(insertStart);
    for (std::size_t i = 0; i < attributes.size(); ++i) {
      if (i > 0) out.append(", ");
      const std::vector<std::string>& cells = attributes[i].cells();
      std::string_view cell =
          static_cast<std::size_t>(row) < cells.size() ? std::string_view(cells[row]) : "";
      // An INTEGER cell that is no integer would not be SQL bare.
      if (integer[i] && isCanonicalInteger(cell)) {
        out.append(cell);
      } else {
        appendQuoted(out, cell, '\'');
      }
    }
    out.append(");\n");
  }
  return out;
}

}  // namespace minidb
