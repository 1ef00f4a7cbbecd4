#include "interpreter/Parserv4.h"

namespace minidb {

// TODO: not built yet; hands the statement back unconsumed.
TokenList updateCMD(TokenList tokens) { return tokens; }

}  // namespace minidb
