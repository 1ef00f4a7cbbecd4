// minidb-shell on database directories: the DATABASE of the command line,
// kept from one session to the next, .open, .save and .show, a transaction
// left open at the end, and a last checkpoint that cannot be written.
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "shell/ShellFixture.h"
#include "support/RunningProgram.h"

namespace minidb::testing {
namespace {

const std::string kCreate = "CREATE TABLE t ( a INTEGER ) ;";
const std::string kOneRow = " a\n---\n 1\n(1 row)\n";
const std::string kRolledBack =
    "minidb-shell: the session ended inside a transaction, which was rolled back\n";

// A session on a database, what it prints and its exit status.
struct Session {
  std::vector<std::string> arguments;
  int status;
  std::string output;
  std::string errors;
};

class DatabaseShellTest : public ShellTest {
 protected:
  // Runs `sessions` in turn, each after the ones before it.
  void runInTurn(const std::vector<Session>& sessions) {
    for (const Session& session : sessions) {
      std::string shown;
      for (const std::string& word : session.arguments) shown += word + " ";
      ProcessResult shell = run(session.arguments);
      EXPECT_EQ(shell.exitStatus, session.status) << shown;
      EXPECT_EQ(shell.standardOutput, session.output) << shown;
      EXPECT_EQ(shell.standardError, session.errors) << shown;
    }
  }
};

TEST_F(DatabaseShellTest, ADatabaseKeepsItsRelationsFromOneSessionToTheNext) {
  std::filesystem::create_directory(directory / "empty");
  runInTurn({
      // Created where it is missing, or in an empty directory.
      {{"pets", "-c", kCreate + "\nINSERT INTO t VALUES FROM ( 1 ) ;"}, 0, "", ""},
      {{"-c", ".tables\nSHOW t ;", "pets"}, 0, "t\n" + kOneRow, ""},
      // What a transaction left open did is undone.
      {{"-c", "BEGIN ;\nINSERT INTO t VALUES FROM ( 2 ) ;", "pets"}, 0, "", kRolledBack},
      {{"-c", "BEGIN ;\nINSERT INTO t VALUES FROM ( 3 ) ;\nCOMMIT ;\nSHOW t ;", "--", "pets"},
       0,
       " a\n---\n 1\n 3\n(2 rows)\n",
       ""},
      {{"empty", "-c", kCreate}, 0, "", ""},
      {{"empty", "-c", ".tables"}, 0, "t\n", ""},
  });
  // The session's log goes on over a .open.
  ProcessResult logged = runLogged({"pets", "-c", ".open\n.tables\n.open pets\n.tables"});
  EXPECT_EQ(logged.exitStatus, 0);
  EXPECT_EQ(logged.standardOutput, "t\n");
  EXPECT_EQ(sessionLog(), ".open\n.tables\n.open pets\n.tables\n");
}

TEST_F(DatabaseShellTest, RefusesADatabaseThatCannotBeOpenedAndTouchesNothing) {
  std::filesystem::create_directory(directory / "foreign");
  writeFile(directory / "foreign" / "notes.txt", "mine\n");
  runInTurn({
      {{"foreign", "-c", kCreate}, 2, "", "minidb-shell: foreign is not a minidb database\n"},
      {{"missing/pets", "-c", kCreate},
       2,
       "",
       "minidb-shell: cannot create missing/pets: No such file or directory\n"},
  });
  EXPECT_EQ(readFile(directory / "foreign" / "notes.txt"), "mine\n");
  EXPECT_FALSE(std::filesystem::exists(directory / "missing"));

  // One shell at a time; once the first is killed, the next one opens it.
  ProgramOptions options;
  options.pipeInput = true;
  RunningProgram first(kShell, {"pets"}, directory.path(), options);
  first.type(kCreate + "\n");
  first.waitUntilInputIsTaken();
  ProcessResult second = run({"pets", "-c", ".tables"});
  EXPECT_EQ(second.exitStatus, 2);
  EXPECT_EQ(second.standardError,
            "minidb-shell: pets is in use by process " + std::to_string(first.processId()) + "\n");
  first.signal(SIGKILL);
  first.wait();
  ProcessResult after = run({"pets", "-c", ".tables"});
  EXPECT_EQ(after.exitStatus, 0) << after.standardError;
  EXPECT_EQ(after.standardOutput, "t\n");
}

TEST_F(DatabaseShellTest, OpenSwitchesTheDatabaseAndSaveCopiesIt) {
  std::filesystem::create_directory(directory / "foreign");
  writeFile(directory / "foreign" / "notes.txt", "mine\n");
  const std::string show = ".show\n";
  runInTurn({
      {{"-c", kCreate + "\nINSERT INTO t VALUES FROM ( 1 ) ;\n.save copy\n.save copy"},
       1,
       "",
       "-c:4: Error: copy is not empty\n"},
      // A .open that fails keeps the current database.
      {{"copy", "-c",
        ".open foreign\n.tables\n.open other\n.tables\n" + kCreate + "\n.open\n" +
            ".tables\n.open copy\nSHOW t ;\n.open copy\n.show"},
       1,
       "t\n" + kOneRow +
           "       mode: table\n"
           "    headers: on\n"
           "      timer: off\n"
           "     output: standard output\n"
           "   database: copy\n"
           "transaction: none\n",
       "-c:1: Error: foreign is not a minidb database\n"},
      {{"other", "-c", ".tables"}, 0, "t\n", ""},
      // Neither .open nor .save inside a transaction.
      {{"copy", "-c", "BEGIN ;\n.open other\n.save third\n.show\nROLLBACK ;\n.open other\n.show"},
       1,
       "       mode: table\n"
       "    headers: on\n"
       "      timer: off\n"
       "     output: standard output\n"
       "   database: copy\n"
       "transaction: open\n"
       "       mode: table\n"
       "    headers: on\n"
       "      timer: off\n"
       "     output: standard output\n"
       "   database: other\n"
       "transaction: none\n",
       "-c:2: Error: cannot open another database while a transaction is open (COMMIT or "
       "ROLLBACK first)\n"
       "-c:3: Error: cannot save a database while a transaction is open\n"},
  });
  EXPECT_FALSE(std::filesystem::exists(directory / "third"));
  EXPECT_EQ(readFile(directory / "foreign" / "notes.txt"), "mine\n");
}

// A session killed as it wrote its last journal record leaves it cut short;
// the next open drops it and says so.
TEST_F(DatabaseShellTest, AnOpenSaysWhenItDropsACutLastRecord) {
  struct Case {
    std::vector<std::string> arguments;
    std::string before;
  };
  const Case cases[] = {
      {{"pets", "-c", ".tables"}, "minidb-shell: "},
      {{"-c", ".open pets\n.tables"}, "-c:1: warning: "},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(directory / "pets");
    ProgramOptions options;
    options.pipeInput = true;
    RunningProgram killed(kShell, {"pets"}, directory.path(), options);
    killed.type(kCreate + "\n");
    killed.waitUntilInputIsTaken();
    killed.signal(SIGKILL);
    killed.wait();
    for (const auto& entry : std::filesystem::directory_iterator(directory / "pets")) {
      if (entry.path().filename().string().starts_with("journal")) {
        writeFile(entry.path(), readFile(entry.path()) + "cut");
      }
    }
    ProcessResult shell = run(c.arguments);
    EXPECT_EQ(shell.exitStatus, 0) << c.before;
    EXPECT_EQ(shell.standardOutput, "t\n") << c.before;
    EXPECT_TRUE(shell.standardError.starts_with(c.before)) << shell.standardError;
    EXPECT_NE(shell.standardError.find("dropped"), std::string::npos) << shell.standardError;
  }
}

// The directory goes away under the session: the changes in its journal
// cannot be folded into its files when it closes, at the end of the session
// or at a .open.
TEST_F(DatabaseShellTest, ALastCheckpointThatCannotBeWrittenGivesStatus1) {
  struct Case {
    std::string lastLines;
    std::string before;
  };
  const Case cases[] = {
      {"", "minidb-shell: "},
      {".open\n.tables\n", "-:5: Error: "},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(directory / "done.txt");
    ProgramOptions options;
    options.pipeInput = true;
    RunningProgram shell(kShell, {"pets"}, directory.path(), options);
    // The file .once names is written once the statements before it have
    // run.
    shell.type(kCreate + "\nINSERT INTO t VALUES FROM ( 1 ) ;\n.once done.txt\n.tables\n");
    for (int attempt = 0; attempt < 500 && !std::filesystem::exists(directory / "done.txt");
         ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(readFile(directory / "done.txt"), "t\n");
    std::filesystem::remove_all(directory / "pets");
    shell.type(c.lastLines);
    shell.closeInput();
    ProcessResult result = shell.wait();
    EXPECT_EQ(result.exitStatus, 1) << c.before;
    EXPECT_EQ(result.standardOutput, "") << c.before;
    EXPECT_TRUE(result.standardError.starts_with(
        c.before + "the last checkpoint of pets could not be written: "))
        << result.standardError;
    EXPECT_EQ(std::count(result.standardError.begin(), result.standardError.end(), '\n'), 1)
        << result.standardError;
  }
}

}  // namespace
}  // namespace minidb::testing
