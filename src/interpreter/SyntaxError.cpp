#include "interpreter/SyntaxError.h"

#include <iostream>

namespace minidb {

void reportSyntaxError() { std::cout << "Syntax error!" << std::endl; }

}  // namespace minidb
