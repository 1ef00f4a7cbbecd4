// How the attributes of a join's two inputs meet, which every join of the
// engine reads first: the pairs of attributes named alike, and the right's
// attributes that the left lacks.
#pragma once

#include <vector>

#include "storage/Relation.h"

namespace minidb {

struct JoinLayout {
  // The attributes named alike, in the left's order, and their partners.
  std::vector<const Attribute*> leftKey;
  std::vector<const Attribute*> rightKey;
  // The right's attributes that the left lacks, in the right's order.
  std::vector<const Attribute*> rightOthers;
  // For each left attribute, its partner on the right, or nullptr.
  std::vector<const Attribute*> partnerOf;
};

// The layout of `left` joined with `right`; a name the left holds twice
// pairs only its first attribute. Both must outlive the layout.
JoinLayout layoutOf(const Relation& left, const Relation& right);

}  // namespace minidb
