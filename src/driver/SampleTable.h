// The sample table that the scripted program registers: "MoarFood", three
// VARCHAR(20) attributes of three cells each, keyed by "Breakfast".
#pragma once

#include "engine/DBEngine.h"

namespace minidb {

void createSampleTable(DBEngine& engine);

}  // namespace minidb
