// A process killed while it saves a relation leaves "r.db" as the complete
// old file or the complete new one, and beside it at most the complete new
// file under its temporary name, when the kill fell between naming it and
// renaming it into place; the next save removes that.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "database/Database.h"
#include "support/TemporaryDirectory.h"

namespace minidb {
namespace {

constexpr int kTuples = 10'000;
constexpr int kKills = 36;

// In a child process: builds r, then updates every tuple's generation and
// saves r over and over, by SAVE and by CLOSE in turn (entering r afresh
// after each CLOSE), writing one byte to `progress` after each save. Never
// returns.
[[noreturn]] void saveForever(int progress) {
  Database database;
  Relation relation("r", {Attribute("id", "INTEGER", true), Attribute("gen", "INTEGER", false),
                          Attribute("name", "VARCHAR(24)", false)});
  for (int row = 0; row < kTuples; ++row) {
    relation.insertTuple({std::to_string(row - kTuples / 2), "0", "name \"" + std::to_string(row)});
  }
  for (long generation = 1;; ++generation) {
    if (database.findRelation("r") == nullptr && !database.addRelation(relation).succeeded) {
      ::_exit(1);
    }
    database.execute("UPDATE r SET ( gen = " + std::to_string(generation) + " ) ;");
    const char* save = generation % 2 == 0 ? "SAVE r ;" : "CLOSE r ;";
    if (!database.execute(save).succeeded || ::write(progress, "s", 1) != 1) ::_exit(1);
  }
}

struct Child {
  pid_t pid = -1;
  int progress = -1;
};

Child startSaving() {
  int ends[2];
  if (::pipe(ends) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ends[0]);
    saveForever(ends[1]);
  }
  ::close(ends[1]);
  return {pid, ends[0]};
}

// Waits for the child's next save to complete; false when it has ended.
bool nextSave(const Child& child) {
  char byte = 0;
  return ::read(child.progress, &byte, 1) == 1;
}

void kill(Child& child) {
  ::kill(child.pid, SIGKILL);
  int status = 0;
  while (::waitpid(child.pid, &status, 0) < 0) {
  }
  ::close(child.progress);
}

std::vector<std::string> filesIn(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(SaveKillTest, AKilledSaveLeavesTheOldOrTheNewFileAndNothingElse) {
  testing::TemporaryDirectory directory;
  testing::WorkingDirectory inDirectory(directory.path());

  // How long one round of update and save takes, to spread the kills over it.
  Child timed = startSaving();
  ASSERT_TRUE(nextSave(timed));
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(nextSave(timed));
  ASSERT_TRUE(nextSave(timed));
  const auto round = (std::chrono::steady_clock::now() - start) / 2;
  kill(timed);

  for (int k = 0; k < kKills; ++k) {
    Child child = startSaving();
    // After the first save there is always an old file to keep.
    ASSERT_TRUE(nextSave(child)) << "kill " << k;
    std::this_thread::sleep_for(round * k / kKills + round * (k % 2));
    kill(child);

    // A kill between naming the complete new file and renaming it over the
    // old one leaves it under its temporary name, for the next save to remove.
    std::vector<std::string> files = filesIn(directory.path());
    const std::string temporary = "r.db.tmp." + std::to_string(child.pid) + ".";
    const bool left = files.size() == 2 && files[1].substr(0, temporary.size()) == temporary;
    EXPECT_TRUE(files == std::vector<std::string>{"r.db"} || left) << "kill " << k;
    Database database;
    const ExecuteResult opened = database.execute("OPEN r ;");
    ASSERT_TRUE(opened.succeeded) << "kill " << k << ": " << opened.error;
    const Relation& r = *database.findRelation("r");
    ASSERT_EQ(r.getTupleCount(), kTuples) << "kill " << k;
    // One generation throughout: the file of one save, not a mixture.
    const std::vector<std::string> generations = r.attributeList()[1].getValues();
    for (const std::string& generation : generations) {
      ASSERT_EQ(generation, generations.front()) << "kill " << k;
    }
    if (left) {
      ASSERT_TRUE(database.execute("SAVE r ;").succeeded);
      EXPECT_EQ(filesIn(directory.path()), std::vector<std::string>{"r.db"}) << "kill " << k;
    }
  }
}

TEST(SaveKillTest, ASaveRemovesTheTemporariesThatKilledSavesLeft) {
  testing::TemporaryDirectory directory;
  testing::WorkingDirectory inDirectory(directory.path());
  // A process that has ended, and one that lives: this test's parent.
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ASSERT_GT(ended, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(ended, &status, 0), ended);
  const std::string dead = "r.db.tmp." + std::to_string(ended) + ".0";
  const std::string alive = "r.db.tmp." + std::to_string(::getppid()) + ".1";
  const std::string others[] = {"s.db.tmp." + std::to_string(ended) + ".0",
                                "r.db.tmp." + std::to_string(ended), "r.db.tmp.x.0"};
  for (const std::string& name : {dead, alive}) testing::writeFile(directory / name, "half");
  for (const std::string& name : others) testing::writeFile(directory / name, "other");

  Database database;
  ASSERT_TRUE(database.execute("CREATE TABLE r ( a INTEGER ) ;").succeeded);
  ASSERT_TRUE(database.execute("SAVE r ;").succeeded);
  std::vector<std::string> expected = {"r.db", alive, others[0], others[1], others[2]};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(filesIn(directory.path()), expected);
}

}  // namespace
}  // namespace minidb
