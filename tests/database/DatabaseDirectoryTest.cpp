// A database directory keeps what its statements did: reopened, it holds
// every relation with its types, key order and tuples in order; it refuses
// what is not a database, a newer format, a damaged file and a second user;
// transactions keep or undo their statements, in memory too.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "database/Database.h"
#include "support/DatabaseContents.h"
#include "support/TemporaryDirectory.h"

namespace minidb {
namespace {

using testing::contentsOf;
using testing::TemporaryDirectory;

OpenedDatabase openAt(const std::filesystem::path& path) { return Database::open(path.string()); }

// Feeds the statements in order and stops at the first one refused, naming it with its error. The
// fatal assertion leaves only this helper: the calling test goes on, so its later checks run
// against a partly filled database.
void run(Database& database, const std::vector<std::string>& statements) {
  for (const std::string& statement : statements) {
    const ExecuteResult result = database.execute(statement);
    ASSERT_TRUE(result.succeeded) << statement << ": " << result.error;
  }
}

// Chosen to leave a mixed state: a two-part key in another order than the columns, an empty key
// value, doubled quotes, a negative number and a table created and dropped again. old takes Ann,
// the one tuple with an age above 5, before the DELETE removes her from pets, so the two relations
// must be restored separately.
const std::vector<std::string> kFilling = {
    "CREATE TABLE pets ( name VARCHAR(12) , kind VARCHAR(8) , age INTEGER ) PRIMARY KEY ( kind , "
    "name ) ;",
    "INSERT INTO pets VALUES FROM ( Joe , cat , 3 ) ;",
    "INSERT INTO pets VALUES FROM ( \"\" , \"a \"\"q\"\"\" , -7 ) ;",
    "INSERT INTO pets VALUES FROM ( Ann , dog , 11 ) ;",
    "UPDATE pets SET ( age = 4 ) WHERE ( name Joe = ) ;",
    "CREATE TABLE gone ( a INTEGER ) ;",
    "old <- SELECT ( age 5 > ) pets ;",
    "DROP TABLE gone ;",
    "DELETE FROM pets WHERE ( name Ann = ) ;",
    "INSERT INTO pets VALUES FROM ( Bo , dog , 1 ) ;",
};

TEST(DatabaseDirectory, ReopensHoldingWhatTheStatementsDid) {
  TemporaryDirectory temporary;
  const auto path = temporary / "db";
  Database reference;
  run(reference, kFilling);
  for (const bool closed : {true, false}) {
    std::filesystem::remove_all(path);
    {
      // The inner scope destroys the database before the reopening below, which would otherwise be
      // refused as in use.
      OpenedDatabase opened = openAt(path);
      ASSERT_EQ(opened.error, "");
      EXPECT_EQ(opened.database->directory(), path.string());
      run(*opened.database, kFilling);
      // Without close the journal alone carries the changes.
      if (closed) {
        EXPECT_TRUE(opened.database->close().checkpointWritten);
      }
    }
    // The second round reads what the first reopening left behind, so a reopening that spoils or
    // repeats the changes shows up.
    for (int again = 0; again < 2; ++again) {
      OpenedDatabase reopened = openAt(path);
      ASSERT_EQ(reopened.error, "");
      EXPECT_EQ(reopened.notice, "");
      EXPECT_EQ(contentsOf(*reopened.database), contentsOf(reference)) << closed;
    }
  }
}

TEST(DatabaseDirectory, OpenAndImportRecordTheirTuplesNotTheirFiles) {
  TemporaryDirectory temporary;
  // SAVE and OPEN name no directory, so r.db lands in the working directory, here the temporary
  // one.
  testing::WorkingDirectory inside(temporary.path());
  Database reference;
  run(reference, {"CREATE TABLE r ( a INTEGER , b VARCHAR(4) ) PRIMARY KEY ( b ) ;",
                  "INSERT INTO r VALUES FROM ( 1 , x ) ;", "SAVE r ;"});
  Relation imported("imp", {Attribute("n", "INTEGER", true), Attribute("t", "VARCHAR(3)", false)});
  // "five" has four bytes for a VARCHAR(3). The relation built by hand takes it; the check comes
  // in addRelation below.
  imported.insertTuple({"5", "five"});
  imported.insertTuple({"6", ""});
  {
    OpenedDatabase opened = openAt(temporary / "db");
    ASSERT_EQ(opened.error, "");
    run(*opened.database, {"OPEN r ;"});
    EXPECT_FALSE(opened.database->addRelation(imported).succeeded);  // "five" is too long
    imported.attributeAt(1)->setCell(0, "fiv");
    EXPECT_TRUE(opened.database->addRelation(imported).succeeded);
  }
  // With r.db gone, the tuples of r can only come from the database directory.
  std::filesystem::remove(temporary / "r.db");
  OpenedDatabase reopened = openAt(temporary / "db");
  ASSERT_EQ(reopened.error, "");
  ASSERT_TRUE(reference.addRelation(imported).succeeded);
  EXPECT_EQ(contentsOf(*reopened.database), contentsOf(reference));
}

TEST(DatabaseDirectory, RefusesWhatItCannotOpen) {
  TemporaryDirectory temporary;
  const std::string dir = (temporary / "db").string();
  testing::writeFile(temporary / "file", "x");
  std::filesystem::create_directory(temporary / "foreign");
  testing::writeFile(temporary / "foreign" / "notes.txt", "mine");
  {
    OpenedDatabase opened = Database::open(dir);
    ASSERT_EQ(opened.error, "");
    // Even the process that holds the lock is refused a second opening, and the message names its
    // own id.
    EXPECT_EQ(Database::open(dir).error,
              dir + " is in use by process " + std::to_string(::getpid()));
  }
  // The lock ended with the first database.
  EXPECT_EQ(Database::open(dir).error, "");
  const std::string foreign = (temporary / "foreign").string();
  EXPECT_EQ(Database::open(foreign).error, foreign + " is not a minidb database");
  EXPECT_EQ(std::filesystem::directory_iterator(foreign)->path().filename(), "notes.txt");
  EXPECT_EQ(Database::open((temporary / "file").string()).error,
            (temporary / "file").string() + " is not a directory");
  // Only the last directory of a path is created; a missing parent is an error.
  EXPECT_EQ(Database::open((temporary / "no" / "db").string()).error,
            "cannot create " + (temporary / "no" / "db").string() + ": No such file or directory");

  // A newer format is refused by name, a changed byte of the manifest as
  // damage.
  std::string manifest = testing::readFile(temporary / "db" / "manifest");
  std::string newer = manifest;
  // Byte 8 is where open finds the format number, so the message repeats this 9.
  newer[8] = 9;
  testing::writeFile(temporary / "db" / "manifest", newer);
  EXPECT_EQ(Database::open(dir).error, dir + " was written by a newer minidb (format 9)");
  // manifest still holds the original bytes, so the format is right again. Flipping the lowest bit
  // changes the byte whatever its value was.
  manifest[14] ^= 1;
  testing::writeFile(temporary / "db" / "manifest", manifest);
  EXPECT_EQ(Database::open(dir).error, dir + "/manifest is damaged");
}

// The child opens the database, reports through the pipe and sleeps with the lock held until the
// parent kills it.
TEST(DatabaseDirectory, ASecondProcessIsRefusedUntilTheFirstIsKilled) {
  TemporaryDirectory temporary;
  const std::string dir = (temporary / "db").string();
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    // The child leaves by _exit, which skips destructors and so keeps it from removing the
    // parent's temporary directory.
    OpenedDatabase opened = Database::open(dir);
    const char done = opened.error.empty() ? 'y' : 'n';
    if (::write(ready[1], &done, 1) != 1) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  char done = 0;
  // Blocks until the child has tried to open the database; without this wait the parent could get
  // the lock first.
  ASSERT_EQ(::read(ready[0], &done, 1), 1);
  ASSERT_EQ(done, 'y');
  EXPECT_EQ(Database::open(dir).error, dir + " is in use by process " + std::to_string(child));
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  // SIGKILL leaves the child no chance to clean up, so the lock must end with the process itself.
  // waitpid has made sure that it is gone.
  EXPECT_EQ(Database::open(dir).error, "");
}

TEST(Transactions, CommitKeepsRollbackUndoesInMemoryAndOnDisk) {
  TemporaryDirectory temporary;
  Database memory;
  OpenedDatabase opened = openAt(temporary / "db");
  ASSERT_EQ(opened.error, "");
  for (Database* database : {&memory, opened.database.get()}) {
    run(*database, {"CREATE TABLE t ( a INTEGER ) ;", "INSERT INTO t VALUES FROM ( 1 ) ;"});
    const std::string before = contentsOf(*database);
    // The transaction adds a tuple, creates u and drops t, so ROLLBACK has to bring back a whole
    // relation as well as remove one.
    run(*database, {"BEGIN ;", "INSERT INTO t VALUES FROM ( 2 ) ;",
                    "CREATE TABLE u ( b INTEGER ) ;", "DROP TABLE t ;"});
    EXPECT_TRUE(database->inTransaction());
    // A refused statement leaves the transaction open.
    EXPECT_EQ(database->execute("BEGIN ;").error, "a transaction is already open");
    EXPECT_FALSE(database->execute("SHOW t ;").succeeded);
    run(*database, {"ROLLBACK ;"});
    EXPECT_FALSE(database->inTransaction());
    EXPECT_EQ(contentsOf(*database), before);
    EXPECT_EQ(database->execute("COMMIT ;").error, "no transaction is open");
    EXPECT_EQ(database->execute("ROLLBACK ;").error, "no transaction is open");
    // The UPDATE finds the tuple inserted just before it in the same transaction: 3 becomes 4,
    // which gives [1] and [4].
    run(*database, {"BEGIN ;", "INSERT INTO t VALUES FROM ( 3 ) ;",
                    "UPDATE t SET ( a = 4 ) WHERE ( a 3 = ) ;", "COMMIT ;"});
    EXPECT_EQ(contentsOf(*database), "CREATE TABLE t ( a INTEGER ) ;\n[1]\n[4]\n");
    EXPECT_EQ(database->saveTo((temporary / "copy").string()), "");
    // saveTo refuses a directory that is not empty, so the copy has to go before the next database
    // is saved there.
    std::filesystem::remove_all(temporary / "copy");
  }
  // A transaction open at close is rolled back.
  run(*opened.database, {"BEGIN ;", "DELETE FROM t ;"});
  EXPECT_EQ(opened.database->saveTo((temporary / "copy").string()),
            "cannot save a database while a transaction is open");
  EXPECT_TRUE(opened.database->close().checkpointWritten);
  EXPECT_EQ(opened.database->directory(), "");
  opened.database.reset();
  OpenedDatabase reopened = openAt(temporary / "db");
  // Both tuples are back: the DELETE never committed.
  EXPECT_EQ(contentsOf(*reopened.database), "CREATE TABLE t ( a INTEGER ) ;\n[1]\n[4]\n");
}

TEST(Transactions, KeywordsAreNoNames) {
  Database database;
  for (const char* name : {"BEGIN", "COMMIT", "ROLLBACK"}) {
    EXPECT_FALSE(
        database.execute(std::string("CREATE TABLE ") + name + " ( a INTEGER ) ;").succeeded);
  }
}

TEST(SaveTo, WritesANewDatabaseOrLeavesTheDirectoryAsItWas) {
  TemporaryDirectory temporary;
  Database memory;
  run(memory, kFilling);
  const std::string target = (temporary / "saved").string();
  EXPECT_EQ(memory.saveTo(target), "");
  // The first save filled the directory. This refusal must not touch it, as the opening below
  // confirms.
  EXPECT_EQ(memory.saveTo(target), target + " is not empty");
  EXPECT_EQ(memory.saveTo((temporary / "no" / "x").string()),
            "cannot create " + (temporary / "no" / "x").string() + ": No such file or directory");
  OpenedDatabase opened = Database::open(target);
  ASSERT_EQ(opened.error, "");
  EXPECT_EQ(contentsOf(*opened.database), contentsOf(memory));
}

}  // namespace
}  // namespace minidb
