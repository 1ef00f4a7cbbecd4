// The statement handlers' common failure message.
#pragma once

namespace minidb {

// Prints "Syntax error!" and a line end.
void reportSyntaxError();

// Prints "Syntax error!" and a line end `count` times.
void reportSyntaxErrors(int count);

}  // namespace minidb
