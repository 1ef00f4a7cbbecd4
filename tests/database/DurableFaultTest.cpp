// A database directory under faults: a failed write, a short write, a full
// disk or a failed sync at each write and sync of a workload in turn, and a
// power cut at each sync. The statement met by a fault is refused and
// changes nothing in memory; reopened, the directory holds exactly the
// statements and transactions acknowledged, none in part. The journal is
// synced once per changing statement and per COMMIT, and for nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "database/Database.h"
#include "support/DatabaseContents.h"
#include "support/FaultFileSystem.h"

namespace minidb {
namespace {

using testing::contentsOf;
using testing::FaultFileSystem;
using Fault = FaultFileSystem::Fault;

constexpr const char* kPath = "/db";
constexpr const char* kImport = "@import";

// Statements in durable steps: one statement, or a transaction. The
// checkpoint threshold is small, so that checkpoints fall among them.
const std::vector<std::vector<std::string>> kSteps = {
    {"CREATE TABLE t ( id INTEGER , name VARCHAR(20) ) PRIMARY KEY ( name , id ) ;"},
    {"INSERT INTO t VALUES FROM ( 1 , one ) ;"},
    {"INSERT INTO t VALUES FROM ( 2 , \"two words\" ) ;"},
    {"BEGIN ;", "INSERT INTO t VALUES FROM ( 3 , three ) ;",
     "UPDATE t SET ( id = 30 ) WHERE ( id 3 = ) ;", "COMMIT ;"},
    {"SHOW t ;"},
    {"DELETE FROM t WHERE ( id 1 = ) ;"},
    {"u <- SELECT ( id 2 >= ) t ;"},
    {kImport},
    {"BEGIN ;", "DROP TABLE u ;", "INSERT INTO t VALUES FROM ( 4 , \"\" ) ;", "COMMIT ;"},
    {"INSERT INTO t VALUES FROM ( 5 , five ) ;"},
    {"CREATE TABLE w ( a VARCHAR(3) ) ;"},
    {"INSERT INTO w VALUES FROM ( abc ) ;"},
};

OpenOptions optionsFor(FaultFileSystem& files) {
  OpenOptions options;
  options.fileSystem = &files;
  options.checkpointBytes = 200;
  return options;
}

Relation imported() {
  Relation relation("imp", {Attribute("k", "INTEGER", true), Attribute("v", "VARCHAR(5)", false)});
  relation.insertTuple({"7", "seven"});
  relation.insertTuple({"-8", ""});
  return relation;
}

bool runStep(Database& database, const std::vector<std::string>& step) {
  for (const std::string& statement : step) {
    const ExecuteResult result =
        statement == kImport ? database.addRelation(imported()) : database.execute(statement);
    if (!result.succeeded) {
      if (database.inTransaction()) database.execute("ROLLBACK ;");
      return false;
    }
  }
  return true;
}

// The contents after each step of a run without faults: [0] before any.
std::vector<std::string> faultlessStates() {
  Database database;
  std::vector<std::string> states = {contentsOf(database)};
  for (const auto& step : kSteps) {
    EXPECT_TRUE(runStep(database, step));
    states.push_back(contentsOf(database));
  }
  return states;
}

std::string reopened(FaultFileSystem& files) {
  OpenedDatabase opened = Database::open(kPath, optionsFor(files));
  EXPECT_EQ(opened.error, "");
  return opened.database ? contentsOf(*opened.database) : "not opened";
}

TEST(DurableFaults, EachWriteAndSyncFailingInTurnLosesNothingAcknowledged) {
  for (const Fault fault :
       {Fault::kWriteError, Fault::kShortWrite, Fault::kDiskFull, Fault::kSyncError}) {
    for (int at = 1;; ++at) {
      FaultFileSystem files;
      std::string acknowledged;
      {
        OpenedDatabase opened = Database::open(kPath, optionsFor(files));
        ASSERT_EQ(opened.error, "");
        Database& database = *opened.database;
        files.failAt(fault, at);
        acknowledged = contentsOf(database);
        for (const auto& step : kSteps) {
          if (runStep(database, step)) {
            acknowledged = contentsOf(database);
          } else {
            // Refused, it changed nothing in memory either.
            EXPECT_EQ(contentsOf(database), acknowledged)
                << static_cast<int>(fault) << " at " << at;
          }
        }
        const CloseResult closed = database.close();
        EXPECT_EQ(closed.checkpointWritten, closed.error.empty());
      }
      if (!files.struck()) break;
      files.failAt(Fault::kNone, 0);
      EXPECT_EQ(reopened(files), acknowledged) << static_cast<int>(fault) << " at " << at;
      files.powerCut();
      EXPECT_EQ(reopened(files), acknowledged)
          << static_cast<int>(fault) << " at " << at << ", cut";
    }
  }
}

TEST(DurableFaults, APowerCutAtEachSyncKeepsExactlyTheAcknowledgedSteps) {
  const std::vector<std::string> states = faultlessStates();
  for (int at = 1;; ++at) {
    FaultFileSystem files;
    OpenedDatabase opened = Database::open(kPath, optionsFor(files));
    ASSERT_EQ(opened.error, "");
    files.crashAtSync(at);
    std::size_t stepAtCrash = 0;
    for (std::size_t i = 0; i < kSteps.size(); ++i) {
      ASSERT_TRUE(runStep(*opened.database, kSteps[i]));
      if (files.crashTaken() && stepAtCrash == 0) stepAtCrash = i + 1;
    }
    opened.database->close();
    if (stepAtCrash == 0 && files.crashTaken()) stepAtCrash = kSteps.size() + 1;
    if (!files.crashTaken()) break;
    opened.database.reset();
    files.restoreCrash();
    const std::string after = reopened(files);
    // The step in progress at the cut is kept whole or not at all; the
    // close's checkpoint (past the last step) changes nothing.
    const std::size_t before = stepAtCrash - 1;
    const std::size_t whole = std::min(stepAtCrash, kSteps.size());
    EXPECT_TRUE(after == states[std::min(before, kSteps.size())] || after == states[whole])
        << "cut at sync " << at << " during step " << stepAtCrash << ":\n"
        << after;
  }
}

TEST(DurableFaults, TheJournalIsSyncedOncePerChangeAndNeverForNothing) {
  FaultFileSystem files;
  OpenOptions options = optionsFor(files);
  options.checkpointBytes = 1 << 30;
  OpenedDatabase opened = Database::open(kPath, options);
  ASSERT_EQ(opened.error, "");
  struct Case {
    std::string statement;
    int journalSyncs;
  };
  const std::vector<Case> cases = {
      {"CREATE TABLE t ( a INTEGER ) PRIMARY KEY ( a ) ;", 1},
      {"INSERT INTO t VALUES FROM ( 1 ) ;", 1},
      {"INSERT INTO t VALUES FROM ( 1 ) ;", 0},  // refused: the key is taken
      {"SHOW t ;", 0},
      {"SHOW nothing ;", 0},
      {"-- a comment", 0},
      {"BEGIN ;", 0},
      {"INSERT INTO t VALUES FROM ( 2 ) ;", 0},
      {"DELETE FROM t ;", 0},
      {"COMMIT ;", 1},
      {"BEGIN ;", 0},
      {"INSERT INTO t VALUES FROM ( 3 ) ;", 0},
      {"ROLLBACK ;", 0},
      {"UPDATE t SET ( a = 9 ) ;", 1},
  };
  for (const Case& c : cases) {
    const int journal = files.journalSyncs;
    const int directory = files.directorySyncs;
    const int whole = files.fileSyncs;
    opened.database->execute(c.statement);
    EXPECT_EQ(files.journalSyncs - journal, c.journalSyncs) << c.statement;
    EXPECT_EQ(files.directorySyncs - directory, 0) << c.statement;
    EXPECT_EQ(files.fileSyncs - whole, 0) << c.statement;
  }
  // A checkpoint syncs its new files and the directory, not the old journal.
  const int journal = files.journalSyncs;
  EXPECT_TRUE(opened.database->close().checkpointWritten);
  EXPECT_EQ(files.journalSyncs - journal, 1);  // the new journal's header
  EXPECT_GE(files.directorySyncs, 1);
}

TEST(DurableFaults, AfterAFailedSyncEveryChangeIsRefusedUntilReopened) {
  FaultFileSystem files;
  OpenedDatabase opened = Database::open(kPath, optionsFor(files));
  ASSERT_EQ(opened.error, "");
  Database& database = *opened.database;
  ASSERT_TRUE(database.execute("CREATE TABLE t ( a INTEGER ) ;").succeeded);
  files.failAt(Fault::kSyncError, 1);
  const std::string broken =
      "the database cannot be written: cannot sync /db/journal-1: Input/output error; reopen it";
  EXPECT_EQ(database.execute("INSERT INTO t VALUES FROM ( 1 ) ;").error, broken);
  EXPECT_EQ(database.execute("INSERT INTO t VALUES FROM ( 2 ) ;").error, broken);
  EXPECT_EQ(database.addRelation(imported()).error, broken);
  EXPECT_TRUE(database.execute("SHOW t ;").succeeded);
  EXPECT_EQ(database.close().error, broken);
  opened.database.reset();
  EXPECT_EQ(reopened(files), "CREATE TABLE t ( a INTEGER ) ;\n");

  // A failed write refuses its statement only.
  OpenedDatabase again = Database::open(kPath, optionsFor(files));
  files.failAt(Fault::kDiskFull, 1);
  EXPECT_EQ(again.database->execute("INSERT INTO t VALUES FROM ( 1 ) ;").error,
            "cannot write /db/journal-2: No space left on device");
  files.failAt(Fault::kNone, 0);
  EXPECT_TRUE(again.database->execute("INSERT INTO t VALUES FROM ( 1 ) ;").succeeded);
}

TEST(Checkpoints, RewriteOnlyTheChangedRelationsOnceTheJournalOutgrowsThem) {
  FaultFileSystem files;
  const auto names = [&files]() {
    std::vector<std::string> found;
    files.listDirectory(kPath, found);
    return found;
  };
  {
    OpenedDatabase opened = Database::open(kPath, optionsFor(files));
    ASSERT_TRUE(opened.database->execute("CREATE TABLE a ( x INTEGER ) ;").succeeded);
    ASSERT_TRUE(opened.database->execute("CREATE TABLE b ( y INTEGER ) ;").succeeded);
    ASSERT_TRUE(opened.database->execute("INSERT INTO b VALUES FROM ( 1 ) ;").succeeded);
    ASSERT_TRUE(opened.database->close().checkpointWritten);
  }
  // (This file system keeps its locks apart from the files.)
  EXPECT_EQ(names(), (std::vector<std::string>{"a-2.rel", "b-2.rel", "journal-2", "manifest"}));
  OpenedDatabase opened = Database::open(kPath, optionsFor(files));
  // The journal passes the threshold (200 bytes) on the way: a checkpoint
  // during the statements, which leaves b's file as it was.
  for (int i = 0; i < 12; ++i) {
    ASSERT_TRUE(
        opened.database->execute("INSERT INTO a VALUES FROM ( " + std::to_string(i) + " ) ;")
            .succeeded);
  }
  const std::vector<std::string> during = names();
  EXPECT_EQ(std::count(during.begin(), during.end(), "b-2.rel"), 1);
  EXPECT_EQ(std::count(during.begin(), during.end(), "a-2.rel"), 0);
  EXPECT_EQ(std::count(during.begin(), during.end(), "journal-2"), 0);
}

// A database of one relation whose journal holds one record per step, kept
// as the files' image, with the contents after each number of records.
struct JournalFixture {
  FaultFileSystem files;
  std::map<std::string, std::string> image;
  std::vector<std::string> states;
  std::string journal = std::string(kPath) + "/journal-1";

  JournalFixture() {
    OpenOptions options = optionsFor(files);
    options.checkpointBytes = 1 << 30;
    OpenedDatabase opened = Database::open(kPath, options);
    states.push_back(contentsOf(*opened.database));
    for (const char* statement :
         {"CREATE TABLE t ( a INTEGER , b VARCHAR(9) ) PRIMARY KEY ( b ) ;",
          "INSERT INTO t VALUES FROM ( 1 , one ) ;", "INSERT INTO t VALUES FROM ( 2 , two ) ;",
          "UPDATE t SET ( a = 3 ) WHERE ( b one = ) ;"}) {
      EXPECT_TRUE(opened.database->execute(statement).succeeded);
      states.push_back(contentsOf(*opened.database));
    }
    image = files.image();
  }

  OpenedDatabase openWith(const std::string& journalBytes) {
    std::map<std::string, std::string> changed = image;
    changed[journal] = journalBytes;
    files.restore(changed);
    return Database::open(kPath, optionsFor(files));
  }
};

TEST(DamagedFiles, AJournalCutAnywhereInItsLastRecordsDropsThemWithANotice) {
  JournalFixture fixture;
  const std::string whole = fixture.image[fixture.journal];
  // The starts of the last two records, found as the lengths at which a cut
  // journal opens without a notice.
  std::vector<std::size_t> boundaries;
  const std::size_t records = fixture.states.size() - 1;
  for (std::size_t length = whole.size(); boundaries.size() < 3 && length > 0; --length) {
    OpenedDatabase opened = fixture.openWith(whole.substr(0, length));
    ASSERT_EQ(opened.error, "") << length;
    // The records whole before this cut.
    const std::size_t kept = records - boundaries.size();
    EXPECT_EQ(contentsOf(*opened.database), fixture.states[kept]) << length;
    if (opened.notice.empty()) {
      boundaries.push_back(length);
    } else {
      EXPECT_EQ(opened.notice, fixture.journal + ": its last record (" + std::to_string(kept + 1) +
                                   ") was cut short; it was dropped");
    }
  }
  EXPECT_EQ(boundaries.size(), 3U);
}

TEST(DamagedFiles, AChangedByteStopsTheOpenOrDropsOnlyTheLastRecord) {
  JournalFixture fixture;
  const std::string whole = fixture.image[fixture.journal];
  int refused = 0;
  int dropped = 0;
  for (std::size_t at = 0; at < whole.size(); ++at) {
    std::string changed = whole;
    changed[at] = static_cast<char>(changed[at] ^ 0x10);
    OpenedDatabase opened = fixture.openWith(changed);
    if (!opened.error.empty()) {
      EXPECT_TRUE(opened.error.starts_with(fixture.journal + " is damaged")) << opened.error;
      ++refused;
      continue;
    }
    // Only the last record may go, and with a notice.
    EXPECT_NE(opened.notice, "") << at;
    EXPECT_EQ(contentsOf(*opened.database), fixture.states[fixture.states.size() - 2]) << at;
    ++dropped;
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(dropped, 0);

  // A relation file with any byte changed stops the open, naming it.
  OpenedDatabase opened = fixture.openWith(whole);
  ASSERT_TRUE(opened.database->close().checkpointWritten);
  opened.database.reset();
  const std::map<std::string, std::string> checkpointed = fixture.files.image();
  const std::string relationFile = std::string(kPath) + "/t-2.rel";
  ASSERT_EQ(checkpointed.count(relationFile), 1U);
  for (std::size_t at = 0; at < checkpointed.at(relationFile).size(); ++at) {
    std::map<std::string, std::string> changed = checkpointed;
    changed[relationFile][at] ^= 0x01;
    fixture.files.restore(changed);
    EXPECT_EQ(Database::open(kPath, optionsFor(fixture.files)).error, relationFile + " is damaged")
        << at;
  }
}

}  // namespace
}  // namespace minidb
