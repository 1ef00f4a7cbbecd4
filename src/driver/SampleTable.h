// The sample table that the scripted program registers: "MoarFood", three
// VARCHAR(20) attributes of three cells each, keyed by "Breakfast".
#pragma once

namespace minidb {

class DBEngine;

void createSampleTable(DBEngine& engine);

}  // namespace minidb
