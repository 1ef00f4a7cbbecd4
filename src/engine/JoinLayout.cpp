/*
 * Pairs two relations' attributes by name, looking each side's names up in the other; the pointers
 * returned lead into both inputs.
 */
#include "engine/JoinLayout.h"

#include <string>

namespace minidb {

JoinLayout layoutOf(const Relation& left, const Relation& right) {
  JoinLayout layout;
  for (const Attribute& column : left.attributeList()) {
    const std::string name = column.getName();
    const Attribute* partner = right.findAttribute(name);
    // For a left (a, a) and a right (a), the second a gets nullptr.
    if (partner != nullptr && left.findAttribute(name) != &column) partner = nullptr;
    layout.partnerOf.push_back(partner);
    if (partner != nullptr) {
      layout.leftKey.push_back(&column);
      layout.rightKey.push_back(partner);
    }
  }
  for (const Attribute& column : right.attributeList()) {
    if (left.findAttribute(column.getName()) == nullptr) layout.rightOthers.push_back(&column);
  }
  return layout;
}

}  // namespace minidb
