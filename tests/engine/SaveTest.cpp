// The command log and its save file.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "engine/DBEngine.h"
#include "support/CapturedOutput.h"
#include "support/TemporaryDirectory.h"

namespace minidb {
namespace {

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

  testing::writeFile(directory / "savefile.txt", "an earlier run's log\nof two lines\n");
  engine.storeCommands("SHOW Dogs ;");
  EXPECT_TRUE(engine.save());
  EXPECT_TRUE(engine.save());
  EXPECT_EQ(saveFile(), "SHOW Dogs ;\n");
  engine.storeCommands("EXIT ;");
  EXPECT_TRUE(engine.save());
  EXPECT_EQ(saveFile(), "SHOW Dogs ;\nEXIT ;\n");
}

TEST_F(SaveTest, AFileTheSaveFileCannotReplaceStaysAsItWas) {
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
  engine.storeCommands(std::string(1 << 16, 'x'));

  rlimit previous{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  rlimit small = previous;
  small.rlim_cur = 1024;
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool saved = engine.save();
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

TEST_F(SaveTest, AWorkingDirectoryThatIsGoneFailsTheSave) {
  std::filesystem::create_directory(directory / "gone");
  testing::WorkingDirectory inside(directory / "gone");
  std::filesystem::remove(directory / "gone");
  EXPECT_FALSE(engine.save());
  EXPECT_EQ(output.take(), kSaveFailed);
}

}  // namespace
}  // namespace minidb
