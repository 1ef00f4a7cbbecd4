#include "engine/Condition.h"

namespace minidb {

// TODO: not built yet.
Relation equality(std::string, std::string, Relation relation) { return relation; }

}  // namespace minidb
