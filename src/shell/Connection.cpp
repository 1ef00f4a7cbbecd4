#include "shell/Connection.h"

#include <utility>

namespace minidb::shell {

Connection::Connection(std::unique_ptr<Database> first, CommandLogging logging)
    : current(std::move(first)), logKeeper(logging) {}

Connection::~Connection() = default;

std::string Connection::open(const std::string& directory, std::string& /*notice*/,
                             std::string& /*closeError*/) {
  if (!directory.empty()) return "this build keeps databases in memory only";
  current = std::make_unique<Database>();
  return "";
}

}  // namespace minidb::shell
