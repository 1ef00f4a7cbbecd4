#include "interpreter/Parserv4.h"

namespace minidb {

// TODO: not built yet; hands the statement back unconsumed.
TokenList deleteCMD(TokenList tokens) { return tokens; }

}  // namespace minidb
