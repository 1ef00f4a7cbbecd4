// A process killed at any moment leaves its database holding exactly the
// steps it had made durable: a child runs single statements, transactions
// and checkpoints against a directory, telling its parent on a pipe the
// phase of each durable write before it begins and each acknowledgement
// after it; the parent kills it with SIGKILL just after a phase begins and
// reopens the directory.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "database/Database.h"
#include "support/DatabaseContents.h"
#include "support/TemporaryDirectory.h"

namespace minidb {
namespace {

using testing::contentsOf;

constexpr char kSingle = 'S';
constexpr char kCommit = 'C';
constexpr char kCheckpoint = 'K';
constexpr char kAcknowledged = 'a';

OpenOptions killOptions() {
  OpenOptions options;
  // Small, so that statements fold the journal in too.
  options.checkpointBytes = 2048;
  return options;
}

char phaseOf(int step) {
  if (step % 5 == 3) return kCommit;
  if (step % 7 == 6) return kCheckpoint;
  return kSingle;
}

// Carries out step `step` up to its durable write, calling `durable` just
// before that write.
template <typename Durable>
bool runStep(std::unique_ptr<Database>& database, const std::string& path, int step,
             Durable durable) {
  const std::string n = std::to_string(step);
  switch (phaseOf(step)) {
    case kCommit:
      if (!database->execute("BEGIN ;").succeeded ||
          !database->execute("INSERT INTO t VALUES FROM ( " + n + " , \"in " + n + "\" ) ;")
               .succeeded ||
          !database->execute("UPDATE t SET ( note = touched ) WHERE ( id " + n + " = ) ;")
               .succeeded) {
        return false;
      }
      durable();
      return database->execute("COMMIT ;").succeeded;
    case kCheckpoint: {
      durable();
      if (!database->close().checkpointWritten) return false;
      OpenedDatabase opened = Database::open(path, killOptions());
      database = std::move(opened.database);
      return database != nullptr;
    }
    default:
      durable();
      return database->execute("INSERT INTO t VALUES FROM ( " + n + " , \"v " + n + "\" ) ;")
          .succeeded;
  }
}

constexpr const char* kCreate = "CREATE TABLE t ( id INTEGER , note VARCHAR(12) ) ;";

[[noreturn]] void runForever(const std::string& path, int pipe) {
  OpenedDatabase opened = Database::open(path, killOptions());
  std::unique_ptr<Database> database = std::move(opened.database);
  if (!database || !database->execute(kCreate).succeeded) ::_exit(1);
  for (int step = 0;; ++step) {
    const char phase = phaseOf(step);
    const bool done = runStep(database, path, step, [pipe, phase]() {
      if (::write(pipe, &phase, 1) != 1) ::_exit(1);
    });
    if (!done || ::write(pipe, &kAcknowledged, 1) != 1) ::_exit(1);
  }
}

// The contents after `steps` steps.
std::string contentsAfter(int steps) {
  std::unique_ptr<Database> database = std::make_unique<Database>();
  database->execute(kCreate);
  for (int step = 0; step < steps; ++step) {
    // In memory a checkpoint step changes nothing.
    if (phaseOf(step) != kCheckpoint) runStep(database, "", step, [] {});
  }
  return contentsOf(*database);
}

TEST(DurableKills, AKilledProcessLeavesExactlyItsAcknowledgedSteps) {
  std::map<char, int> hits;
  const char phases[] = {kSingle, kCommit, kCheckpoint};
  for (int kill = 0; kill < 18; ++kill) {
    testing::TemporaryDirectory temporary;
    const std::string path = (temporary / "db").string();
    const char target = phases[kill % 3];
    // The kill falls after the target phase's n-th beginning, a few
    // microseconds to a millisecond later.
    const int nth = 2 + kill % 5;
    const auto delay = std::chrono::microseconds((kill * 137) % 900);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(fds[0]);
      runForever(path, fds[1]);
    }
    ::close(fds[1]);
    int acknowledged = 0;
    int seen = 0;
    char message = 0;
    while (::read(fds[0], &message, 1) == 1) {
      if (message == kAcknowledged) {
        ++acknowledged;
      } else if (message == target && ++seen == nth) {
        std::this_thread::sleep_for(delay);
        ::kill(child, SIGKILL);
        break;
      }
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Acknowledgements written before the kill are still in the pipe.
    bool pending = false;
    while (::read(fds[0], &message, 1) == 1) {
      if (message == kAcknowledged) {
        ++acknowledged;
        pending = false;
      } else {
        pending = true;
      }
    }
    ::close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself at kill " << kill;
    OpenedDatabase reopened = Database::open(path);
    ASSERT_EQ(reopened.error, "") << kill;
    const std::string after = contentsOf(*reopened.database);
    const bool asAcknowledged = after == contentsAfter(acknowledged);
    EXPECT_TRUE(asAcknowledged || (after == contentsAfter(acknowledged + 1)))
        << "kill " << kill << " after " << acknowledged << " steps, pending " << pending;
    ++hits[target];
  }
  EXPECT_GT(hits[kSingle], 0);
  EXPECT_GT(hits[kCommit], 0);
  EXPECT_GT(hits[kCheckpoint], 0);
}

}  // namespace
}  // namespace minidb
