// The scripted program, run as a user runs it: its whole standard output and
// its save file against golden files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/Subprocess.h"
#include "support/TemporaryDirectory.h"

namespace minidb::testing {
namespace {

const std::string kDriver = MINIDB_DRIVER_PATH;
const std::filesystem::path kGolden = MINIDB_GOLDEN_DIR;
const std::string kSaveFailed = "Failure to save: savefile.txt could not be written.\n";

TEST(Driver, PrintsItsNineLinesAndSavesItsScript) {
  TemporaryDirectory directory;
  ProcessResult run = runProgram(kDriver, {}, directory.path());
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.standardOutput, readFile(kGolden / "driver_stdout.txt"));
  EXPECT_EQ(run.standardError, "");
  EXPECT_EQ(readFile(directory / "savefile.txt"), readFile(kGolden / "driver_savefile.txt"));
  // Nothing but the save file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.path()), {}), 1);
}

TEST(Driver, ReplacesAnEarlierSaveFile) {
  TemporaryDirectory directory;
  writeFile(directory / "savefile.txt", "an older and much longer log\nof two lines\n");
  ProcessResult run = runProgram(kDriver, {}, directory.path());
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(readFile(directory / "savefile.txt"), readFile(kGolden / "driver_savefile.txt"));
}

TEST(Driver, ReportsASaveThatCannotBeWritten) {
  TemporaryDirectory directory;
  // A directory where the save file should go cannot be replaced by a file,
  // whoever runs the program.
  std::filesystem::create_directory(directory / "savefile.txt");
  writeFile(directory / "savefile.txt" / "inside", "kept");

  ProcessResult run = runProgram(kDriver, {}, directory.path());
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.standardOutput, readFile(kGolden / "driver_stdout.txt") + kSaveFailed);
  EXPECT_TRUE(std::filesystem::is_directory(directory / "savefile.txt"));
  EXPECT_EQ(readFile(directory / "savefile.txt" / "inside"), "kept");
  // The temporary file is gone too.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.path()), {}), 1);
}

}  // namespace
}  // namespace minidb::testing
