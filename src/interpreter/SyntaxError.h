// The statement handlers' common failure message.
#pragma once

#include <string>
#include <vector>

#include "interpreter/TokenCursor.h"

namespace minidb {

// Prints "Syntax error!" and a line end.
void reportSyntaxError();

// How a handler stops on a malformed statement: prints "Syntax error!" and a
// line end, and hands back the tokens `cursor` has not consumed, from the one
// where the statement went wrong on (none when it ran out of tokens).
std::vector<std::string> rejectStatement(TokenCursor cursor);

}  // namespace minidb
