/*
 * Prints the failure line to standard output, flushed each time; a count below one prints nothing.
 */
#include "interpreter/SyntaxError.h"

#include <iostream>

namespace minidb {

void reportSyntaxError() { std::cout << "Syntax error!" << std::endl; }

void reportSyntaxErrors(int count) {
  for (int i = 0; i < count; ++i) reportSyntaxError();
}

}  // namespace minidb
