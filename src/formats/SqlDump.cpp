/*
 * Builds an SQL script for one relation in a string, and separately checks a list of relations for
 * names that SQLite would reject or merge. The script's CREATE TABLE part first gathers the key
 * attributes and parses each type text; the parsed types then decide, cell by cell, whether an
 * INSERT line holds a bare number or a quoted text. Names and texts go through one quoting
 * routine. The two entry points share no state, so the script comes out the same whatever the name
 * check finds.
 */
#include "formats/SqlDump.h"

#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formats/CellText.h"
#include "types/Interruption.h"
#include "types/Real.h"
#include "types/Values.h"

namespace minidb {

namespace {

// Doubling each quote inside the text keeps it from ending the literal early: O'Hare in single
// quotes becomes 'O''Hare'. Names follow the same rule with double quotes.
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

// `name` as SQLite compares names: ASCII letters in lower case, every other
// byte as it is.
std::string foldedCase(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

// "the attributes a and A of the relation p differ only in case", or "two
// attributes of the relation p are named a" where the two are equal; `owner`
// is empty for relations.
std::string sameButForCase(const std::string& kind, const std::string& owner,
                           const std::string& first, const std::string& second) {
  if (first == second) return "two " + kind + "s" + owner + " are named " + first;
  return "the " + kind + "s " + first + " and " + second + owner + " differ only in case";
}

constexpr const char* kNotToldApart = ", which SQLite does not tell apart";

}  // namespace

std::vector<std::string> sqliteNameWarnings(const std::vector<const Relation*>& relations) {
  std::vector<std::string> warnings;
  std::unordered_map<std::string, std::string> relationsByFoldedName;
  for (const Relation* relation : relations) {
    const std::string name = relation->getTableName();
    const std::string folded = foldedCase(name);
    // compare stops at the end of the name, so one shorter than seven bytes is simply unequal.
    // Testing the folded form also catches SQLite_x.
    if (folded.compare(0, 7, "sqlite_") == 0) {
      warnings.push_back("the relation " + name +
                         " will not load into SQLite: names beginning \"sqlite_\", in any case, "
                         "are reserved there");
    }
    // emplace leaves an existing entry alone, so a repeat is reported against the first spelling:
    // p, P, P gives two warnings, both naming p and P.
    const auto [earlier, isFirst] = relationsByFoldedName.emplace(folded, name);
    if (!isFirst) {
      warnings.push_back(sameButForCase("relation", "", earlier->second, name) + kNotToldApart);
    }

    const std::string owner = " of the relation " + name;
    // A fresh map for each relation, as attributes clash only within their own relation.
    std::unordered_map<std::string, std::string> attributesByFoldedName;
    for (const Attribute& attribute : relation->attributeList()) {
      std::string attributeName = attribute.getName();
      const auto [first, isFirstAttribute] =
          attributesByFoldedName.emplace(foldedCase(attributeName), attributeName);
      if (isFirstAttribute) continue;
      warnings.push_back(sameButForCase("attribute", owner, first->second, attributeName) +
                         kNotToldApart);
    }
  }
  return warnings;
}

std::string relationAsSql(const Relation& relation) {
  const std::vector<Attribute>& attributes = relation.attributeList();
  const std::vector<CellText> texts(attributes.begin(), attributes.end());
  const std::string table = relation.getTableName();
  // Pointers into attributes, gathered in its order, which is therefore the order of names in the
  // key clause.
  std::vector<const Attribute*> keyAttributes;
  std::vector<const Attribute*> allAttributes;
  std::vector<std::optional<ValueType>> types;
  for (const Attribute& attribute : attributes) {
    allAttributes.push_back(&attribute);
    if (attribute.isKey()) keyAttributes.push_back(&attribute);
    types.push_back(readTypeText(attribute.getType()));
  }
  // An entry of types without a value matches no kind, so its type text is copied as it stands and
  // its cells are quoted.
  const auto isOfType = [&](std::size_t i, ColumnType kind) {
    return types[i] && types[i]->kind == kind;
  };

  std::string out = "CREATE TABLE ";
  appendQuoted(out, table, '"');
  out.append(" (");
  for (std::size_t i = 0; i < attributes.size(); ++i) {
    if (i > 0) out.append(", ");
    appendQuoted(out, attributes[i].getName(), '"');
    out.push_back(' ');
    out.append(isOfType(i, ColumnType::kInteger) ? "BIGINT"
               : isOfType(i, ColumnType::kReal)  ? "DOUBLE PRECISION"
                                                 : attributes[i].getType());
  }
  if (!attributes.empty()) {
    out.append(keyAttributes.empty() ? ", UNIQUE (" : ", PRIMARY KEY (");
    appendNameList(out, keyAttributes.empty() ? allAttributes : keyAttributes);
    out.push_back(')');
  }
  out.append(");\n");

  // The same for every tuple, so it is put together and quoted once.
  std::string insertStart = "INSERT INTO ";
  appendQuoted(insertStart, table, '"');
  insertStart.append(" VALUES (");
  const int rows = relation.getTupleCount();
  for (int row = 0; row < rows; ++row) {
    checkInterruptEvery(static_cast<std::size_t>(row));
    out.append(insertStart);
    for (std::size_t i = 0; i < attributes.size(); ++i) {
      if (i > 0) out.append(", ");
      // Tested before the cell's text is used, so that NULL stays distinct from an empty text,
      // which is written ''.
      if (attributes[i].isNull(row)) {
        out.append("NULL");
        continue;
      }
      const std::string_view cell = texts[i](row);
      // A number cell that is no number would not be SQL bare; a REAL's
      // canonical text is an SQL number as it stands.
      if ((isOfType(i, ColumnType::kInteger) && isCanonicalInteger(cell)) ||
          (isOfType(i, ColumnType::kReal) && isCanonicalReal(cell))) {
        out.append(cell);
      } else {
        // Text cells land here, and so does a number cell that fails its check: abc in an INTEGER
        // column is written 'abc'.
        appendQuoted(out, cell, '\'');
      }
    }
    out.append(");\n");
  }
  return out;
}

}  // namespace minidb
