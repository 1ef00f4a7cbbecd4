/*
 * Swaps the session's database by building the replacement in a local pointer and moving it into
 * `current` as the last step. Failures to open come back as the return value, while a failed last
 * checkpoint travels separately in `closeError` and does not stop the swap.
 */
#include "shell/Connection.h"

#include <filesystem>
#include <new>
#include <system_error>
#include <utility>

namespace minidb::shell {

Connection::Connection(std::unique_ptr<Database> first, CommandLogging logging)
    : current(std::move(first)), logKeeper(logging) {}

Connection::~Connection() = default;

namespace {

constexpr const char* kOpenInTransaction =
    "cannot open another database while a transaction is open (COMMIT or ROLLBACK first)";

// Closes `database`; what went wrong with its last checkpoint goes into
// `closeError`.
void closeInto(Database& database, std::string& closeError) {
  // Copied before close() so that the message does not depend on what closing leaves behind.
  const std::string directory = database.directory();
  CloseResult closed = database.close();
  if (!closed.checkpointWritten) {
    closeError = "the last checkpoint of " + directory + " could not be written: " + closed.error;
  }
}

// Whether `directory` is the directory `current` names.
bool sameDirectory(const std::string& directory, const std::string& current) {
  std::error_code ignored;
  // Compares the directories themselves, so db and ./db match; an error, such as a missing
  // directory, counts as different.
  return !current.empty() && std::filesystem::equivalent(directory, current, ignored);
}

}  // namespace

std::string Connection::open(const std::string& directory, std::string& notice,
                             std::string& closeError) {
  if (current->inTransaction()) return kOpenInTransaction;
  try {
    // Running out of memory before the final move leaves `current` pointing at the old database.
    return replace(directory, notice, closeError);
  } catch (const std::bad_alloc&) {
    return "out of memory";
  }
}

std::string Connection::close() {
  std::string closeError;
  closeInto(*current, closeError);
  return closeError;
}

std::string Connection::replace(const std::string& directory, std::string& notice,
                                std::string& closeError) {
  // A directory is locked while it is open, also against this process.
  if (sameDirectory(directory, current->directory())) closeInto(*current, closeError);
  std::unique_ptr<Database> next;
  if (directory.empty()) {
    next = std::make_unique<Database>();
  } else {
    OpenedDatabase opened = Database::open(directory);
    if (!opened.database) return std::move(opened.error);
    notice = std::move(opened.notice);
    next = std::move(opened.database);
  }
  // closeInto writes `closeError` only on failure, so a message from the earlier close above
  // survives a successful one here.
  closeInto(*current, closeError);
  current = std::move(next);
  return "";
}

}  // namespace minidb::shell
