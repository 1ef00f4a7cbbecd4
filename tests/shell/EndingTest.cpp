// Every way a session can end early: signals, output that cannot be written,
// input that cannot be read, memory running out, a save that fails or is
// killed. In each the lines run so far are saved, in report mode to the save
// file and in execute mode to the log that --log names (or the old file
// kept, where the save itself failed), and the exit status says what
// happened.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "shell/ShellFixture.h"
#include "support/RunningProgram.h"

namespace minidb::testing {
namespace {

const std::string kUnsanitizedShell = MINIDB_UNSANITIZED_SHELL_PATH;
const std::string kSaveFailed = "Failure to save: savefile.txt could not be written.\n";

// Enough lines that their output fills any pipe and any output buffer.
std::vector<std::string> manyLines() { return std::vector<std::string>(200000, "SHOW x ;"); }

class EndingTest : public ShellTest {
 protected:
  // The names in the working directory.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory.path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Whether the save file (or `file`) holds some of the lines of `script`,
  // from its first on and whole, but not all of them: the reading stopped
  // early.
  ::testing::AssertionResult savedAStrictPrefixOf(const std::string& script,
                                                  const std::string& file = "savefile.txt") const {
    std::string saved = readFile(directory / file);
    if (saved.empty() || saved.size() >= script.size() || saved.back() != '\n' ||
        script.compare(0, saved.size(), saved) != 0) {
      return ::testing::AssertionFailure() << "saved " << saved.size() << " bytes of "
                                           << script.size() << ": " << saved.substr(0, 60);
    }
    return ::testing::AssertionSuccess();
  }
};

TEST_F(EndingTest, AStopSignalEndsTheReadingAfterTheCurrentLineAndTheLogIsSaved) {
  const std::vector<std::string> lines = {"SHOW Dogs ;", "INSERT INTO a VALUES FROM ( 1 ) ;"};
  for (int signalNumber : {SIGTERM, SIGHUP, SIGINT}) {
    removeSaveFile();
    ProgramOptions options;
    options.pipeInput = true;
    RunningProgram shell(kShell, {"--report"}, directory.path(), options);
    shell.type(joinLines(lines) + "SHOW Unfinished");
    shell.waitUntilInputIsTaken();
    shell.signal(signalNumber);
    ProcessResult result = shell.wait();
    EXPECT_EQ(result.exitStatus, 128 + signalNumber) << signalNumber;
    EXPECT_EQ(result.standardOutput, interpreterOutput(lines)) << signalNumber;
    EXPECT_EQ(result.standardError, "") << signalNumber;
    EXPECT_EQ(saveFile(), joinLines(lines)) << signalNumber;
  }
}

// A FIFO nobody writes: the shell holds it open and waits for a writer until
// a stop signal ends the wait, and with it the session.
TEST_F(EndingTest, AStopSignalEndsTheWaitForAFifoNobodyWrites) {
  ASSERT_EQ(::mkfifo((directory / "pipe").c_str(), 0600), 0);
  const std::filesystem::path pipe = std::filesystem::canonical(directory / "pipe");
  for (const char* command : {".import pipe t", ".read pipe"}) {
    for (int signalNumber : {SIGTERM, SIGHUP}) {
      writeScript("script.txt", {command});
      ProgramOptions options;
      options.inputFile = directory / "script.txt";
      RunningProgram shell(kShell, {}, directory.path(), options);
      const std::string descriptors = "/proc/" + std::to_string(shell.processId()) + "/fd";
      bool holdsPipe = false;
      for (int attempt = 0; attempt < 500 && !holdsPipe; ++attempt) {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(descriptors, ignored)) {
          holdsPipe = holdsPipe || std::filesystem::read_symlink(entry.path(), ignored) == pipe;
        }
        if (!holdsPipe) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      EXPECT_TRUE(holdsPipe) << command;
      shell.signal(signalNumber);
      ProcessResult result = shell.wait();
      EXPECT_EQ(result.exitStatus, 128 + signalNumber) << command << " " << signalNumber;
      EXPECT_EQ(result.standardError, "") << command << " " << signalNumber;
    }
  }
}

// A FIFO whose reader opened it and then stopped reading: the write of
// .export or .output fills it and waits; a stop signal ends that wait as it
// ends a statement, and the session ends with the log saved.
TEST_F(EndingTest, AStopSignalEndsAWriteIntoAFifoNobodyReads) {
  ASSERT_EQ(::mkfifo((directory / "pipe").c_str(), 0600), 0);
  std::string rows = "n\n";
  for (int i = 0; i < 40000; ++i) rows += std::to_string(i) + "\n";
  writeFile(directory / "numbers.csv", rows);
  for (const char* command : {".export numbers pipe", ".output pipe"}) {
    removeSessionLog();
    // Opened for reading and never read: the first 64 KiB fit, then the
    // writer waits.
    const int reader = ::open((directory / "pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    std::vector<std::string> lines = {".import numbers.csv numbers", command};
    if (std::string(command) == ".output pipe")
      lines.insert(lines.end(), {"SHOW numbers ;", ".output"});
    writeScript("script.txt", lines);
    RunningProgram shell(kShell, {"--log", kLog, "-f", "script.txt"}, directory.path(),
                         ProgramOptions{});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    shell.signal(SIGTERM);
    ProcessResult result = shell.wait();
    ::close(reader);
    EXPECT_EQ(result.exitStatus, 128 + SIGTERM) << command << ": " << result.standardError;
    EXPECT_EQ(sessionLog().substr(0, 28), ".import numbers.csv numbers\n") << command;
  }
}

TEST_F(EndingTest, AStopSignalEndsAShellWhoseOutputNobodyReads) {
  writeScript("script.txt", manyLines());
  for (int signalNumber : {SIGTERM, SIGINT}) {
    removeSaveFile();
    ProgramOptions options;
    options.pipeOutput = true;
    RunningProgram shell(kShell, {"--report", "-f", "script.txt"}, directory.path(), options);
    // The shell fills the pipe and then waits to write more.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    shell.signal(signalNumber);
    ProcessResult result = shell.wait();
    EXPECT_EQ(result.exitStatus, 128 + signalNumber);
    EXPECT_EQ(result.standardError, "");
    EXPECT_TRUE(savedAStrictPrefixOf(joinLines(manyLines())));
  }
}

// Whether `program` has ended (it is a zombie, not yet reaped) within
// `limit`.
bool endsWithin(const RunningProgram& program, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream stat("/proc/" + std::to_string(program.processId()) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::size_t end = text.rfind(')');
    if (end != std::string::npos && end + 2 < text.size() && text[end + 2] == 'Z') return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// From a pipe, a SIGINT ends the session as the others do.
TEST_F(EndingTest, AStopSignalStopsALongStatementAtOnceAndTheLogIsSaved) {
  // A product of 9 * 10^6 tuples, which takes seconds to build and print.
  std::string column = "x\n";
  for (int i = 0; i < 3000; ++i) column += std::to_string(i) + "\n";
  writeFile(directory / "a.csv", column);
  writeFile(directory / "b.csv", "y" + column.substr(1));
  const std::vector<std::string> lines = {".import a.csv a", ".import b.csv b",
                                          "SHOW a PRODUCT b ;"};
  struct Case {
    std::string shell;
    std::chrono::milliseconds limit;
  };
  // The sanitizers' own work at the end takes its time.
  const Case cases[] = {{kUnsanitizedShell, std::chrono::milliseconds(2000)},
                        {kShell, std::chrono::milliseconds(8000)}};
  for (int signalNumber : {SIGTERM, SIGHUP, SIGINT}) {
    for (const Case& c : cases) {
      removeSessionLog();
      ProgramOptions options;
      options.pipeInput = true;
      RunningProgram shell(c.shell, {"--log", kLog}, directory.path(), options);
      shell.type(joinLines({lines[0], lines[1]}));
      shell.waitUntilInputIsTaken();
      shell.type(joinLines({lines[2]}));
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      shell.signal(signalNumber);
      ASSERT_TRUE(endsWithin(shell, c.limit)) << c.shell << " " << signalNumber;
      ProcessResult result = shell.wait();
      EXPECT_EQ(result.exitStatus, 128 + signalNumber) << c.shell;
      EXPECT_EQ(result.standardError, "-:3: Error: interrupted\n") << c.shell;
      EXPECT_EQ(sessionLog(), joinLines(lines)) << c.shell;
    }
  }
}

TEST_F(EndingTest, AFailedWriteToStandardOutputEndsTheReadingWithStatus2) {
  writeScript("script.txt", manyLines());
  // In execute mode, a relation to show.
  std::vector<std::string> shows = manyLines();
  shows.insert(shows.begin(), "CREATE TABLE x ( a INTEGER ) ;");
  writeScript("shows.txt", shows);
  struct Case {
    std::string command;
    std::string reason;
    bool saveFails;
    std::string saved = "savefile.txt";
    std::string script = joinLines(manyLines());
    // What is said on standard error before the failed write.
    std::string before = "";
  };
  const Case cases[] = {
      {"\"$0\" --report -f script.txt | head -c 30 >/dev/null; exit ${PIPESTATUS[0]}",
       "Broken pipe", false},
      {"exec \"$0\" --report -f script.txt >/dev/full", "No space left on device", false},
      // A failed save too: the failed write decides the status.
      {"exec \"$0\" --report -f script.txt >/dev/full", "No space left on device", true},
      {"\"$0\" --log session.log -f shows.txt | head -c 30 >/dev/null; exit ${PIPESTATUS[0]}",
       "Broken pipe", false, kLog, joinLines(shows)},
      {"exec \"$0\" --log session.log -f shows.txt >/dev/full", "No space left on device", true,
       kLog, joinLines(shows), "minidb-shell: cannot save session.log: Is a directory\n"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(directory / c.saved);
    if (c.saveFails) std::filesystem::create_directory(directory / c.saved);
    ProcessResult shell = runProgram("/bin/bash", {"-c", c.command, kShell}, directory.path());
    EXPECT_EQ(shell.exitStatus, 2) << c.command;
    EXPECT_EQ(shell.standardError,
              c.before + "minidb-shell: cannot write standard output: " + c.reason + "\n")
        << c.command;
    if (c.saveFails) {
      EXPECT_TRUE(std::filesystem::is_directory(directory / c.saved));
      std::filesystem::remove(directory / c.saved);
    } else {
      EXPECT_TRUE(savedAStrictPrefixOf(c.script, c.saved)) << c.command;
    }
  }
}

TEST_F(EndingTest, AFailedReadEndsTheReadingWithStatus2) {
  writeScript("first.txt", {"SHOW Dogs ;"});
  writeScript("last.txt", {"SHOW Never ;"});
  struct Case {
    std::string command;
    std::string message;
  };
  const Case cases[] = {
      // Standard input open for writing only.
      {"exec \"$0\" --report -f first.txt -f - -f last.txt 0>>junk",
       "cannot read -: Bad file descriptor"},
      {"exec \"$0\" --report -f first.txt -f /proc/self/mem -f last.txt",
       "cannot read /proc/self/mem: Input/output error"},
  };
  for (const Case& c : cases) {
    removeSaveFile();
    ProcessResult shell = runProgram("/bin/sh", {"-c", c.command, kShell}, directory.path());
    EXPECT_EQ(shell.exitStatus, 2) << c.command;
    EXPECT_EQ(shell.standardOutput, interpreterOutput({"SHOW Dogs ;"})) << c.command;
    EXPECT_EQ(shell.standardError, "minidb-shell: " + c.message + "\n") << c.command;
    EXPECT_EQ(saveFile(), "SHOW Dogs ;\n") << c.command;
  }
}

// Under an address-space limit, so with a build without sanitizers: their
// runtime reserves more address space than any such limit allows.
TEST_F(EndingTest, ExhaustedMemoryEndsTheReadingAtItsLineWithStatus2) {
  writeFile(directory / "script.txt",
            "SHOW Dogs ;\nSHOW " + std::string(48 << 20, 'x') + " ;\nSHOW Never ;\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string output;
    std::string errors;
    std::string saved;
  };
  const Case cases[] = {
      {{"--report", "-f", "script.txt"}, interpreterOutput({"SHOW Dogs ;"}), "", "savefile.txt"},
      {{"--log", kLog, "-f", "script.txt"},
       "",
       "script.txt:1: Error: no relation named Dogs\n",
       kLog},
  };
  for (const Case& c : cases) {
    ProgramOptions options;
    options.softLimits = {{RLIMIT_AS, rlim_t{32} << 20}};
    RunningProgram shell(kUnsanitizedShell, c.arguments, directory.path(), options);
    ProcessResult result = shell.wait();
    EXPECT_EQ(result.exitStatus, 2) << c.saved;
    EXPECT_EQ(result.standardOutput, c.output) << c.saved;
    EXPECT_EQ(result.standardError, c.errors + "minidb-shell: script.txt:2: out of memory\n");
    EXPECT_EQ(readFile(directory / c.saved), "SHOW Dogs ;\n") << c.saved;
  }
}

TEST_F(EndingTest, ASaveBeyondTheFileSizeLimitFailsAndKeepsTheOldFile) {
  // Lines that print little, so that only the save file outgrows the limit.
  const std::vector<std::string> lines(4, "SHOW" + std::string(1 << 16, ' ') + ";");
  writeScript("script.txt", lines);
  writeFile(directory / "savefile.txt", "an earlier log\n");
  ProgramOptions options;
  options.softLimits = {{RLIMIT_FSIZE, 1 << 16}};
  RunningProgram shell(kShell, {"--report", "-f", "script.txt"}, directory.path(), options);
  ProcessResult result = shell.wait();
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.standardOutput, interpreterOutput(lines) + kSaveFailed);
  EXPECT_EQ(saveFile(), "an earlier log\n");
  EXPECT_EQ(entries(), (std::vector<std::string>{"savefile.txt", "script.txt"}));
}

TEST_F(EndingTest, AKillDuringTheSaveLeavesTheOldFileOrTheNewAndNothingElse) {
  // Few lines, so the run is mostly the save of a large log.
  const std::vector<std::string> lines(8, "SHOW" + std::string(1 << 20, ' ') + ";");
  writeScript("script.txt", lines);
  const std::string oldLog = "an earlier log\n";
  const std::string newLog = joinLines(lines);
  ProgramOptions options;
  options.inputFile = "/dev/null";

  auto started = std::chrono::steady_clock::now();
  { RunningProgram(kShell, {"--report", "-f", "script.txt"}, directory.path(), options).wait(); }
  auto wholeRun = std::chrono::steady_clock::now() - started;

  constexpr int kKills = 30;
  for (int attempt = 0; attempt < kKills; ++attempt) {
    writeFile(directory / "savefile.txt", oldLog);
    RunningProgram shell(kShell, {"--report", "-f", "script.txt"}, directory.path(), options);
    std::this_thread::sleep_for(wholeRun * attempt / kKills);
    shell.signal(SIGKILL);
    shell.wait();
    std::string saved = saveFile();
    EXPECT_TRUE(saved == oldLog || saved == newLog) << "kill " << attempt << ": " << saved.size();
    // A kill between naming the complete new file and renaming it over the
    // old one leaves it under its temporary name; the next save removes it.
    std::vector<std::string> names = entries();
    const std::string temporary = "savefile.txt.tmp." + std::to_string(shell.processId()) + ".";
    std::erase_if(names, [&](const std::string& name) { return name.starts_with(temporary); });
    EXPECT_EQ(names, (std::vector<std::string>{"savefile.txt", "script.txt"}))
        << "kill " << attempt;
  }
  { RunningProgram(kShell, {"--report", "-f", "script.txt"}, directory.path(), options).wait(); }
  EXPECT_EQ(entries(), (std::vector<std::string>{"savefile.txt", "script.txt"}));
}

}  // namespace
}  // namespace minidb::testing
