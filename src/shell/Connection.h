// The database a session works on: the one the command line named, or an
// in-memory one, until .open puts another in its place. The new one is
// opened before the current one is let go, so that a .open that fails
// leaves the session where it was. The session's log outlives every .open:
// it is kept apart from the databases, by a database of its own that holds
// no relation.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "database/Database.h"

namespace minidb::shell {

class Connection {
 public:
  // Works on `first`; keeps the session's log when `logging` says so.
  Connection(std::unique_ptr<Database> first, CommandLogging logging);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Database& database() { return *current; }
  const Database& database() const { return *current; }

  // Puts the database directory `directory`, or a new in-memory database
  // when it is empty, in place of the current one. Returns why it could
  // not be opened, the current one staying; empty on success. `notice` gets
  // what the open had to say, `closeError` why the current one's last
  // checkpoint could not be written (it is let go all the same).
  // Refused inside a transaction. A directory that is the current
  // database's own is closed first and opened again (should that open fail,
  // the session goes on with the relations in memory).
  std::string open(const std::string& directory, std::string& notice, std::string& closeError);

  // At the end of the session: rolls back a transaction left open and
  // closes the database with its last checkpoint (Database::close). Returns
  // why that checkpoint could not be written; empty when it was.
  std::string close();

  // Appends `line` to the session's log.
  void log(std::string line) { logKeeper.log(std::move(line)); }
  // Writes the session's log to `path` (Database::saveLog).
  bool saveLog(const std::string& path, std::string& reason) const {
    return logKeeper.saveLog(path, reason);
  }

 private:
  // open, outside a transaction; throws std::bad_alloc.
  std::string replace(const std::string& directory, std::string& notice, std::string& closeError);

  std::unique_ptr<Database> current;
  Database logKeeper;
};

}  // namespace minidb::shell
