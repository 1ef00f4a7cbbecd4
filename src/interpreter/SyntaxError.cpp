#include "interpreter/SyntaxError.h"

#include <iostream>
#include <utility>

namespace minidb {

void reportSyntaxError() { std::cout << "Syntax error!" << std::endl; }

std::vector<std::string> rejectStatement(TokenCursor cursor) {
  reportSyntaxError();
  return std::move(cursor).rest();
}

}  // namespace minidb
