#include "shell/Connection.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace minidb::shell {

Connection::Connection(std::unique_ptr<Database> first, CommandLogging logging)
    : current(std::move(first)), logKeeper(logging) {}

Connection::~Connection() = default;

namespace {

constexpr const char* kOpenInTransaction =
    "cannot open another database while a transaction is open (COMMIT or ROLLBACK first)";

// Whether `directory` is the directory `current` names.
bool sameDirectory(const std::string& directory, const std::string& current) {
  std::error_code ignored;
  return !current.empty() && std::filesystem::equivalent(directory, current, ignored);
}

}  // namespace

std::string Connection::open(const std::string& directory, std::string& notice,
                             std::string& closeError) {
  if (current->inTransaction()) return kOpenInTransaction;
  // A directory is locked while it is open, also against this process.
  if (sameDirectory(directory, current->directory())) {
    CloseResult closed = current->close();
    if (!closed.checkpointWritten) closeError = std::move(closed.error);
  }
  std::unique_ptr<Database> next;
  if (directory.empty()) {
    next = std::make_unique<Database>();
  } else {
    OpenedDatabase opened = Database::open(directory);
    if (!opened.database) return std::move(opened.error);
    notice = std::move(opened.notice);
    next = std::move(opened.database);
  }
  CloseResult closed = current->close();
  if (!closed.checkpointWritten) closeError = std::move(closed.error);
  current = std::move(next);
  return "";
}

}  // namespace minidb::shell
