// The command log and its save file.
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "engine/DBEngine.h"
#include "support/CapturedOutput.h"
#include "support/TemporaryDirectory.h"

namespace minidb {
namespace {

// The whole text a failed save() prints, newline included. Tests compare it for equality, so an
// extra word or a second message fails them.
constexpr const char* kSaveFailed = "Failure to save: savefile.txt could not be written.\n";

// Each test saves into a directory of its own.
class SaveTest : public ::testing::Test {
 protected:
  std::string saveFile() { return testing::readFile(directory / "savefile.txt"); }

  // The names in the directory, to see that no temporary file is left.
  std::vector<std::string> entries() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory.path()))
      names.push_back(entry.path().filename().string());
    return names;
  }

  // The order of these members matters: workingDirectory is built from directory's path, so
  // directory must be constructed first, and it is destroyed last. save() is given no path, and
  // saveFile() looks in directory, so the tests rely on the save landing in the working directory.
  testing::TemporaryDirectory directory;
  testing::WorkingDirectory workingDirectory{directory.path()};
  testing::CapturedOutput output;
  DBEngine engine;
};

TEST_F(SaveTest, WritesEveryLineUnchangedInOrder) {
  const char* const lines[] = {
      "INSERT INTO animals VALUES FROM  ( Joe , cat , 4 ) ;",
      "EXIT ; ",
      "no terminator",
      "",
      "two\nlines",
      "\ttabs\tand \r carriage return",
      "EXIT ; ",
  };
  // Each stored command gets exactly one newline after it, and nothing is escaped or trimmed. The
  // empty command becomes an empty line and "two\nlines" spreads over two, so seven commands make
  // eight lines in the file.
  for (const char* line : lines) engine.storeCommands(line);
  EXPECT_TRUE(engine.save());
  EXPECT_EQ(saveFile(),
            "INSERT INTO animals VALUES FROM  ( Joe , cat , 4 ) ;\nEXIT ; \nno terminator\n\n"
            "two\nlines\n\ttabs\tand \r carriage return\nEXIT ; \n");
  EXPECT_EQ(output.text(), "");
  EXPECT_EQ(entries(), std::vector<std::string>{"savefile.txt"});
}

TEST_F(SaveTest, RewritesTheWholeLogEachTime) {
  EXPECT_TRUE(engine.save());
  EXPECT_EQ(saveFile(), "");

  // The old text is 34 bytes and the new log 12, so writing over the start of the file without
  // cutting off the rest would leave a visible tail.
  testing::writeFile(directory / "savefile.txt", "an earlier run's log\nof two lines\n");
  engine.storeCommands("SHOW Dogs ;");
  EXPECT_TRUE(engine.save());
  // A second save with no new command must give the same file: saving neither empties the log nor
  // appends to what is there.
  EXPECT_TRUE(engine.save());
  EXPECT_EQ(saveFile(), "SHOW Dogs ;\n");
  engine.storeCommands("EXIT ;");
  EXPECT_TRUE(engine.save());
  EXPECT_EQ(saveFile(), "SHOW Dogs ;\nEXIT ;\n");
}

TEST_F(SaveTest, AFileTheSaveFileCannotReplaceStaysAsItWas) {
  // A file cannot be renamed over a directory, so this fails even for a user whom permission bits
  // would not stop.
  std::filesystem::create_directory(directory / "savefile.txt");
  engine.storeCommands("SHOW Dogs ;");
  EXPECT_FALSE(engine.save());
  EXPECT_EQ(output.take(), kSaveFailed);
  EXPECT_TRUE(std::filesystem::is_directory(directory / "savefile.txt"));
  EXPECT_EQ(entries(), std::vector<std::string>{"savefile.txt"});
}

// A write that fails halfway (here: past the process's file size limit)
// leaves the earlier save file whole.
TEST_F(SaveTest, AFailedWriteKeepsTheEarlierSaveFile) {
  testing::writeFile(directory / "savefile.txt", "SHOW Dogs ;\n");
  // 65536 characters and a newline, far beyond the 1024 bytes allowed below.
  engine.storeCommands(std::string(1 << 16, 'x'));

  rlimit previous{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  rlimit small = previous;
  // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
  // soft one again without privileges.
  small.rlim_cur = 1024;
  // By default SIGXFSZ ends the process; ignored, it lets the write fail with an error that save()
  // can report.
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool saved = engine.save();
  // The limit holds for the whole process, so it is lifted before any check that could print or
  // leave the test early.
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_FALSE(saved);
  EXPECT_EQ(output.take(), kSaveFailed);
  EXPECT_EQ(saveFile(), "SHOW Dogs ;\n");
  EXPECT_EQ(entries(), std::vector<std::string>{"savefile.txt"});

  // The log is unchanged, so the next save writes it whole.
  EXPECT_TRUE(engine.save());
  EXPECT_EQ(saveFile(), std::string(1 << 16, 'x') + "\n");
}

TEST_F(SaveTest, TheNewFileTakesTheOldFilesPermissions) {
  // The umask can only be read by setting it, so it is set to 0 and put back at once.
  mode_t umask = ::umask(0);
  ::umask(umask);
  struct Case {
    std::optional<mode_t> old;
    mode_t expected;
  };
  // The mode 0444 must not stop the save, though its owner could not open such a file for writing.
  // Without an old file the usual creation mode applies: a umask of 022 gives 0644.
  const Case cases[] = {
      {0600, 0600},
      {0640, 0640},
      {0444, 0444},
      {std::nullopt, 0666 & ~umask},
  };
  engine.storeCommands("SHOW Dogs ;");
  for (const Case& c : cases) {
    // Clears away the file of the round before, so its mode cannot carry over. In the first round
    // there is none, and remove() then just returns false.
    std::filesystem::remove(directory / "savefile.txt");
    if (c.old) {
      testing::writeFile(directory / "savefile.txt", "an earlier log\n");
      ::chmod((directory / "savefile.txt").c_str(), *c.old);
    }
    ASSERT_TRUE(engine.save());
    struct stat status {};
    ASSERT_EQ(::stat((directory / "savefile.txt").c_str(), &status), 0);
    // The mask drops the file type bits and keeps the permissions with setuid, setgid and sticky.
    EXPECT_EQ(status.st_mode & 07777, c.expected) << std::oct << c.expected;
    EXPECT_EQ(saveFile(), "SHOW Dogs ;\n");
  }
}

TEST_F(SaveTest, SaveLogWritesToAnyPathSilentlyAndSaysWhyItFailed) {
  testing::TemporaryDirectory elsewhere;
  std::filesystem::create_directory(elsewhere / "folder");
  engine.storeCommands("SHOW Dogs ;");
  struct Case {
    std::string path;
    int error;
  };
  const Case cases[] = {
      {(elsewhere / "log.txt").string(), 0},
      {(elsewhere / "missing" / "log.txt").string(), ENOENT},
      {(elsewhere / "folder").string(), EISDIR},
  };
  for (const Case& c : cases) {
    // Starts at a value no case expects, so the successful case proves that saveLog sets error to
    // 0 itself.
    int error = -1;
    EXPECT_EQ(engine.saveLog(c.path, error), c.error == 0) << c.path;
    EXPECT_EQ(error, c.error) << c.path;
  }
  EXPECT_EQ(testing::readFile(elsewhere / "log.txt"), "SHOW Dogs ;\n");
  // Just log.txt and folder: the two failed attempts leave no temporary file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(elsewhere.path()), {}), 2);
  EXPECT_EQ(output.text(), "");
  EXPECT_EQ(entries(), std::vector<std::string>{});
}

// With SIGXFSZ in its default state, which would end the process.
TEST_F(SaveTest, AWritePastTheFileSizeLimitFailsWithEfbigAndTheProcessGoesOn) {
  engine.storeCommands(std::string(1 << 16, 'x'));
  rlimit previous{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  rlimit small = previous;
  small.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // No handler is set here, unlike in the test above, so saveLog itself has to keep the signal
  // from ending the process.
  int error = 0;
  bool saved = engine.saveLog("savefile.txt", error);
  setrlimit(RLIMIT_FSIZE, &previous);

  EXPECT_FALSE(saved);
  EXPECT_EQ(error, EFBIG);
  EXPECT_EQ(entries(), std::vector<std::string>{});
}

TEST_F(SaveTest, AWorkingDirectoryThatIsGoneFailsTheSave) {
  std::filesystem::create_directory(directory / "gone");
  testing::WorkingDirectory inside(directory / "gone");
  // Removed only after it was entered, which leaves the process in a directory where no file can
  // be created.
  std::filesystem::remove(directory / "gone");
  EXPECT_FALSE(engine.save());
  EXPECT_EQ(output.take(), kSaveFailed);
}

}  // namespace
}  // namespace minidb
