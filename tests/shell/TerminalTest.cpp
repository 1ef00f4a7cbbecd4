// minidb-shell typed at: standard input is a pseudo-terminal. A terminal that
// echoes what is typed, as terminals do, gets the line editor; one that does
// not (as while a password is typed) gets the lines as the terminal's own
// line discipline delivers them, with the same prompts.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "shell/ShellFixture.h"

extern char** environ;

namespace minidb::testing {
namespace {

constexpr char kEndOfInput = '\x04';  // what Ctrl-D sends
constexpr char kInterrupt = '\x03';   // what Ctrl-C sends
constexpr const char* kUpArrow = "\x1b[A";
constexpr const char* kPrompt = "minidb> ";
constexpr const char* kContinuationPrompt = "   ...> ";
// A prompt after the first: the editor redraws a recalled line after "\r"
// and the prompt, a fresh prompt starts after a line end.
constexpr const char* kNextPrompt = "\nminidb> ";
constexpr int kPatienceMilliseconds = 30000;
// What an execute-mode session at a terminal starts with.
const std::string kBanner =
    "Connected to an in-memory database: minidb-shell DIR or .save DIR keeps the data.\n";

// Something done at the terminal once it has shown `awaited` (searched for
// after what the step before awaited): typing `keys`, then sending
// `signalNumber` to the shell when it is not 0, then running `meanwhile`,
// when there is one, with the shell's process and the terminal's side of
// the test.
struct Step {
  std::string awaited;
  std::string keys;
  int signalNumber = 0;
  std::function<void(pid_t, int)> meanwhile = nullptr;
};

// Waits until the process `pid` has stopped; false after a few seconds.
bool waitUntilStopped(pid_t pid) {
  std::string statusFile = "/proc/" + std::to_string(pid) + "/stat";
  for (int attempt = 0; attempt < 500; ++attempt) {
    std::string status = readFile(statusFile);
    std::size_t nameEnd = status.rfind(')');
    if (nameEnd != std::string::npos && status.compare(nameEnd, 3, ") T") == 0) return true;
    ::usleep(10000);
  }
  return false;
}

struct TerminalRun {
  int exitStatus = -1;
  std::string output;    // standard output and error, as the terminal shows them
  termios modesAfter{};  // the terminal's modes once the shell has exited
};

// How many times `text` holds `part`.
int occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

class TerminalTest : public ShellTest {
 protected:
  // Runs the shell with all three standard streams on a new terminal, takes
  // the steps and collects what the terminal shows until the shell exits.
  // The terminal does not turn "\n" into "\r\n"; it echoes typing when
  // `echoing`. The history file is `historyFile`, the home directory the
  // test's own, and the terminal a plain one (TERM=dumb), so that the editor
  // draws with "\r" and backspaces only.
  TerminalRun runInTerminal(const std::vector<std::string>& arguments, std::vector<Step> steps) {
    termios settings{};
    settings.c_iflag = ICRNL;
    settings.c_cflag = CS8 | CREAD;
    settings.c_lflag = ICANON | ISIG | (echoing ? ECHO : 0);
    settings.c_cc[VEOF] = kEndOfInput;
    settings.c_cc[VINTR] = kInterrupt;
    settings.c_cc[VMIN] = 1;
    cfsetispeed(&settings, B38400);
    cfsetospeed(&settings, B38400);

    std::vector<std::string> words{kShell};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = environment();
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string outputPath = outputFile.string();

    TerminalRun result;
    int terminal = -1;
    pid_t pid = forkpty(&terminal, nullptr, &settings, nullptr);
    if (pid < 0) {
      ADD_FAILURE() << "forkpty: " << std::strerror(errno);
      return result;
    }
    if (pid == 0) {
      if (!outputFile.empty()) {
        int output = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (output < 0 || ::dup2(output, STDOUT_FILENO) < 0) ::_exit(127);
      }
      if (::chdir(directory.path().c_str()) == 0) ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    result.output = readUntilClosed(terminal, pid, std::move(steps));
    termios after{};
    if (::tcgetattr(terminal, &after) == 0) result.modesAfter = after;
    ::close(terminal);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitStatus = WIFEXITED(status)     ? WEXITSTATUS(status)
                        : WIFSIGNALED(status) ? 1000 + WTERMSIG(status)
                                              : -1;
    return result;
  }

  // Types `typed` at once, before the shell has shown anything.
  TerminalRun runInTerminal(const std::vector<std::string>& arguments, const std::string& typed) {
    return runInTerminal(arguments, {{"", typed}});
  }

  std::string history() const { return readFile(historyFile); }
  void writeHistory(const std::string& contents) const { writeFile(historyFile, contents); }

  bool echoing = false;
  std::filesystem::path historyFile = directory / "history";
  // Standard output goes here instead of the terminal when it is not empty.
  std::filesystem::path outputFile;

 private:
  std::vector<std::string> environment() const {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
      std::string entry = *variable;
      std::string name = entry.substr(0, entry.find('='));
      if (name == "MINIDB_HISTORY" || name == "HOME" || name == "TERM" || name == "EDITRC") {
        continue;
      }
      variables.push_back(entry);
    }
    variables.push_back("MINIDB_HISTORY=" + historyFile.string());
    variables.push_back("HOME=" + directory.path().string());
    variables.push_back("TERM=dumb");
    return variables;
  }

  // Everything the terminal shows until the shell closes it, taking the
  // steps on the way; kills a shell that keeps it open but falls silent for
  // too long.
  static std::string readUntilClosed(int terminal, pid_t pid, std::vector<Step> steps) {
    std::string output;
    char buffer[4096];
    pollfd waiting{terminal, POLLIN, 0};
    std::size_t taken = 0;
    std::size_t searchFrom = 0;
    while (true) {
      while (taken < steps.size()) {
        const Step& step = steps[taken];
        std::size_t shown = output.find(step.awaited, searchFrom);
        if (shown == std::string::npos) break;
        searchFrom = shown + step.awaited.size();
        ++taken;
        EXPECT_EQ(::write(terminal, step.keys.data(), step.keys.size()),
                  static_cast<ssize_t>(step.keys.size()));
        if (step.signalNumber != 0) ::kill(pid, step.signalNumber);
        if (step.meanwhile) step.meanwhile(pid, terminal);
      }
      int ready = ::poll(&waiting, 1, kPatienceMilliseconds);
      if (ready == 0) {
        ADD_FAILURE() << "the shell hangs; it printed: " << output;
        ::kill(pid, SIGKILL);
        return output;
      }
      ssize_t count = ::read(terminal, buffer, sizeof buffer);
      if (count < 0 && errno == EINTR) continue;
      // The terminal reports EIO once the shell has closed its side.
      if (count <= 0) {
        EXPECT_EQ(taken, steps.size()) << "steps not taken; the shell printed: " << output;
        return output;
      }
      output.append(buffer, static_cast<std::size_t>(count));
    }
  }
};

TEST_F(TerminalTest, PromptsForEachLineOnAFreshLine) {
  TerminalRun shell =
      runInTerminal({"--report"}, "SHOW Dogs\nSHOW Dogs ;\n;\nEXIT ;\nSHOW Never ;\n");
  EXPECT_EQ(shell.exitStatus, 0);
  // An error ends its line; a token echo on its own leaves it open.
  EXPECT_EQ(shell.output,
            "minidb> TokenList: SHOW  Dogs  ERROR! missing semicolon \n"
            "minidb> TokenList: SHOW  Dogs  ;  \n"
            "minidb> TokenList: ;  \n"
            "minidb> TokenList: EXIT  ;  Passing command: EXIT\n");
  EXPECT_EQ(saveFile(), "SHOW Dogs\nSHOW Dogs ;\n;\nEXIT ;\n");
}

TEST_F(TerminalTest, EndOfInputAtThePromptEndsItsLine) {
  TerminalRun shell = runInTerminal({"--report"}, std::string("SHOW Dogs ;\n") + kEndOfInput);
  EXPECT_EQ(shell.exitStatus, 0);
  EXPECT_EQ(shell.output, "minidb> TokenList: SHOW  Dogs  ;  \nminidb> \n");
  EXPECT_EQ(saveFile(), "SHOW Dogs ;\n");

  // The editor draws the line being typed, but not the key that ends the
  // input. (Its terminal modes, in place until it ends, end lines with
  // "\r\n".)
  echoing = true;
  removeSaveFile();
  TerminalRun edited =
      runInTerminal({"--report"}, {{kPrompt, "SHOW Dogs ;\n"}, {kNextPrompt, {kEndOfInput}}});
  EXPECT_EQ(edited.exitStatus, 0);
  EXPECT_EQ(edited.output, "minidb> SHOW Dogs ;\r\nTokenList: SHOW  Dogs  ;  \r\nminidb> \n");
  EXPECT_EQ(saveFile(), "SHOW Dogs ;\n");
}

TEST_F(TerminalTest, CtrlCDropsTheLineBeingTypedAndPromptsAfresh) {
  for (bool editing : {false, true}) {
    echoing = editing;
    removeSaveFile();
    std::filesystem::remove(historyFile);
    // The editor must have taken in what was typed before Ctrl-C comes:
    // the terminal itself would drop a line it still holds.
    TerminalRun shell = runInTerminal({"--report"}, {{kPrompt, "SHOW Dropped"},
                                                     {editing ? "SHOW Dropped" : "", {kInterrupt}},
                                                     {kNextPrompt, "SHOW Kept ;\n"},
                                                     {kNextPrompt, {kEndOfInput}}});
    EXPECT_EQ(shell.exitStatus, 0) << editing;
    EXPECT_EQ(saveFile(), "SHOW Kept ;\n") << editing;
    EXPECT_EQ(history(), "SHOW Kept ;\n") << editing;
    if (editing) {
      EXPECT_EQ(occurrences(shell.output, kPrompt), 3) << shell.output;
    } else {
      // With echo off nothing is drawn: the shell's own bytes are all there
      // is to see.
      EXPECT_EQ(shell.output, "minidb> \nminidb> TokenList: SHOW  Kept  ;  \nminidb> \n");
    }
  }
}

TEST_F(TerminalTest, TheUpArrowRecallsTheLastLineAndRunningItGivesItsOutputAgain) {
  echoing = true;
  TerminalRun shell = runInTerminal({"--report"}, {{kPrompt, "SHOW Dogs ;\n"},
                                                   {kNextPrompt, std::string(kUpArrow) + "\n"},
                                                   {kNextPrompt, {kEndOfInput}}});
  EXPECT_EQ(shell.exitStatus, 0);
  EXPECT_EQ(occurrences(shell.output, "TokenList: SHOW  Dogs  ;  "), 2) << shell.output;
  EXPECT_EQ(saveFile(), "SHOW Dogs ;\nSHOW Dogs ;\n");
}

// Typed text other than ASCII reaches the shell, and comes back from the
// history, byte for byte, whatever locale the shell was started in.
TEST_F(TerminalTest, TheEditorPassesOnTextBeyondAsciiUnchanged) {
  echoing = true;
  const std::string line = "SHOW D\xc3\xb6gs \xe2\x82\xac ;";
  runInTerminal({"--report"}, {{kPrompt, line + "\n"},
                               {kNextPrompt, std::string(kUpArrow) + "\n"},
                               {kNextPrompt, {kEndOfInput}}});
  EXPECT_EQ(saveFile(), joinLines({line, line}));
  EXPECT_EQ(history(), joinLines({line, line}));
}

TEST_F(TerminalTest, TheHistoryIsKeptAcrossSessionsInAFileOnlyItsOwnerReads) {
  echoing = true;
  // Lines as typed, blanks and all; an empty line is not kept, so the up
  // arrow after one recalls the line before it.
  runInTerminal({"--report"}, {{kPrompt, "SHOW  First ;\n"},
                               {kNextPrompt, "SHOW Second ;\n"},
                               {kNextPrompt, "\n"},
                               {kNextPrompt, std::string(kUpArrow) + "\n"},
                               {kNextPrompt, {kEndOfInput}}});
  EXPECT_EQ(saveFile(), "SHOW  First ;\nSHOW Second ;\n\nSHOW Second ;\n");
  EXPECT_EQ(history(), "SHOW  First ;\nSHOW Second ;\nSHOW Second ;\n");
  EXPECT_EQ(std::filesystem::status(historyFile).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  // The next session recalls the last session's lines and adds its own.
  removeSaveFile();
  TerminalRun next =
      runInTerminal({"--report"}, {{kPrompt, std::string(kUpArrow) + kUpArrow + kUpArrow + "\n"},
                                   {kNextPrompt, {kEndOfInput}}});
  EXPECT_EQ(next.exitStatus, 0);
  EXPECT_EQ(saveFile(), "SHOW  First ;\n");
  EXPECT_EQ(history(), "SHOW  First ;\nSHOW Second ;\nSHOW Second ;\nSHOW  First ;\n");
}

// Two sessions at once: the one that ends last adds its lines to the file as
// it finds it, after those the other added.
TEST_F(TerminalTest, TheLinesAnotherSessionAddedMeanwhileStayInTheHistory) {
  echoing = true;
  writeHistory("SHOW Old ;\n");
  runInTerminal({"--report"}, {{kPrompt, "SHOW Mine ;\n", 0,
                                [this](pid_t, int) { writeHistory("SHOW Old ;\nSHOW Other ;\n"); }},
                               {kNextPrompt, {kEndOfInput}}});
  EXPECT_EQ(history(), "SHOW Old ;\nSHOW Other ;\nSHOW Mine ;\n");
}

TEST_F(TerminalTest, TheHistoryFileKeepsTheLastThousandLines) {
  echoing = true;
  std::string earlier;
  for (int number = 0; number < 1005; ++number) {
    earlier += "SHOW L" + std::to_string(number) + " ;\n";
  }
  writeHistory(earlier);
  runInTerminal({"--report"}, {{kPrompt, "SHOW New ;\n"}, {kNextPrompt, {kEndOfInput}}});
  std::string kept = history();
  EXPECT_EQ(occurrences(kept, "\n"), 1000);
  EXPECT_EQ(kept.rfind("SHOW L6 ;\nSHOW L7 ;\n", 0), 0u) << kept.substr(0, 40);
  const std::string newest = "SHOW L1004 ;\nSHOW New ;\n";
  EXPECT_EQ(kept.compare(kept.size() - newest.size(), newest.size(), newest), 0) << kept;
}

TEST_F(TerminalTest, AHistoryFileThatCannotBeWrittenIsPassedOverSilently) {
  echoing = true;
  const std::vector<std::filesystem::path> unwritable = {directory / "missing" / "history",
                                                         directory.path()};
  for (const std::filesystem::path& place : unwritable) {
    removeSaveFile();
    historyFile = place;
    TerminalRun shell = runInTerminal({"--report"}, {{kPrompt, "SHOW Dogs ;\n"},
                                                     {kNextPrompt, std::string(kUpArrow) + "\n"},
                                                     {kNextPrompt, {kEndOfInput}}});
    EXPECT_EQ(shell.exitStatus, 0) << place;
    EXPECT_EQ(occurrences(shell.output, "TokenList: SHOW  Dogs  ;  "), 2) << shell.output;
    EXPECT_EQ(occurrences(shell.output, "minidb-shell"), 0) << shell.output;
    EXPECT_EQ(saveFile(), "SHOW Dogs ;\nSHOW Dogs ;\n") << place;
  }
  EXPECT_FALSE(std::filesystem::exists(directory / "missing"));
}

// A FIFO at the history path, with nobody at its other end: the shell shows
// its prompt, and ends, without waiting for a writer or a reader.
TEST_F(TerminalTest, AFifoAtTheHistoryPathIsNeverWaitedOn) {
  echoing = true;
  historyFile = directory / "fifo";
  ASSERT_EQ(::mkfifo(historyFile.c_str(), 0600), 0);
  TerminalRun shell =
      runInTerminal({"--report"}, {{kPrompt, "SHOW Dogs ;\n"}, {kNextPrompt, {kEndOfInput}}});
  EXPECT_EQ(shell.exitStatus, 0);
  EXPECT_EQ(saveFile(), "SHOW Dogs ;\n");
  EXPECT_TRUE(std::filesystem::is_fifo(historyFile));
}

TEST_F(TerminalTest, AStopSignalAtThePromptSavesAndLeavesTheTerminalAsItWas) {
  echoing = true;
  for (int signalNumber : {SIGTERM, SIGHUP}) {
    removeSaveFile();
    std::filesystem::remove(historyFile);
    TerminalRun shell = runInTerminal({"--report"}, {{kPrompt, "SHOW Dogs ;\n"},
                                                     {kNextPrompt, "SHOW Unfinished"},
                                                     {"SHOW Unfinished", "", signalNumber}});
    EXPECT_EQ(shell.exitStatus, 128 + signalNumber) << shell.output;
    EXPECT_EQ(saveFile(), "SHOW Dogs ;\n") << signalNumber;
    EXPECT_EQ(history(), "SHOW Dogs ;\n") << signalNumber;
    // The terminal is left in the modes it had, not in the editor's.
    EXPECT_EQ(shell.modesAfter.c_lflag, static_cast<tcflag_t>(ICANON | ISIG | ECHO));
    EXPECT_EQ(shell.modesAfter.c_iflag, static_cast<tcflag_t>(ICRNL));
    EXPECT_EQ(shell.modesAfter.c_oflag, 0u);
  }
}

// Ctrl-Z stops the shell, and the user's shell puts the terminal in its own
// modes until `fg` continues it: the editor then takes its modes back and
// draws the line again, which goes on from where it was.
TEST_F(TerminalTest, TheEditorGoesOnAfterTheShellWasStoppedAndContinued) {
  echoing = true;
  auto stopAndContinue = [](pid_t shell, int terminal) {
    ASSERT_TRUE(waitUntilStopped(shell));
    termios modes{};
    ASSERT_EQ(::tcgetattr(terminal, &modes), 0);
    modes.c_lflag |= ICANON | ECHO;
    ASSERT_EQ(::tcsetattr(terminal, TCSANOW, &modes), 0);
    ::kill(shell, SIGCONT);
  };
  // Drawn again only once the editor's modes are back.
  auto expectEditorModes = [](pid_t, int terminal) {
    termios modes{};
    ASSERT_EQ(::tcgetattr(terminal, &modes), 0);
    EXPECT_EQ(modes.c_lflag & (ICANON | ECHO), 0u);
  };
  TerminalRun shell =
      runInTerminal({"--report"}, {{kPrompt, "SHOW Dogs"},
                                   {"SHOW Dogs", "", SIGSTOP, stopAndContinue},
                                   {"minidb> SHOW Dogs", " ;\n", 0, expectEditorModes},
                                   {kNextPrompt, {kEndOfInput}}});
  EXPECT_EQ(shell.exitStatus, 0);
  EXPECT_EQ(saveFile(), "SHOW Dogs ;\n");
}

// The editor would draw where nobody looks; the prompt goes on as before.
TEST_F(TerminalTest, DoesNotEditWhenOutputIsNotATerminal) {
  echoing = true;
  outputFile = directory / "output.txt";
  writeHistory("SHOW Old ;\n");
  TerminalRun shell =
      runInTerminal({"--report"}, std::string("SHOW Dogs ;\n") + kUpArrow + "\n" + kEndOfInput);
  EXPECT_EQ(shell.exitStatus, 0);
  EXPECT_EQ(readFile(outputFile).rfind("minidb> TokenList: SHOW  Dogs  ;  \nminidb> ", 0), 0u);
  EXPECT_EQ(saveFile(), std::string("SHOW Dogs ;\n") + kUpArrow + "\n");
  EXPECT_EQ(history(), "SHOW Old ;\n");
}

TEST_F(TerminalTest, DoesNotPromptWhenStandardInputIsNamed) {
  const std::vector<std::string> lines = {"SHOW Dogs ;", "INSERT INTO a VALUES FROM ( 1 ) ;"};
  TerminalRun shell = runInTerminal({"--report", "-f", "-"}, joinLines(lines) + kEndOfInput);
  EXPECT_EQ(shell.exitStatus, 0);
  EXPECT_EQ(shell.output, interpreterOutput(lines));
  EXPECT_EQ(saveFile(), joinLines(lines));
}

// A pipe is read as a script: what would recall a line at the prompt is only
// more bytes of a line, and the history file is neither read nor written.
TEST_F(TerminalTest, NoHistoryWithoutATerminal) {
  const std::vector<std::string> lines = {"SHOW Dogs ;", kUpArrow};
  for (bool fileExists : {true, false}) {
    std::filesystem::remove(historyFile);
    if (fileExists) writeHistory("SHOW Old ;\n");
    ::setenv("MINIDB_HISTORY", historyFile.c_str(), 1);
    ProcessResult shell = run({"--report"}, joinLines(lines));
    ::unsetenv("MINIDB_HISTORY");
    EXPECT_EQ(shell.exitStatus, 0);
    EXPECT_EQ(shell.standardOutput, interpreterOutput(lines));
    EXPECT_EQ(saveFile(), joinLines(lines));
    EXPECT_EQ(std::filesystem::exists(historyFile), fileExists);
    if (fileExists) {
      EXPECT_EQ(history(), "SHOW Old ;\n");
    }
  }
}

// The line that says which database the session uses opens a session typed
// at the terminal, and only that.
TEST_F(TerminalTest, TheBannerOpensOnlyASessionTypedAtTheTerminal) {
  struct Case {
    std::vector<std::string> arguments;
    std::string banner;
  };
  const Case cases[] = {
      {{}, kBanner},
      {{"--bail"}, kBanner},
      {{"pets"}, "Connected to the database pets.\n"},
      {{"-f", "-"}, ""},
      {{"-c", ".tables", "pets"}, ""},
      {{"--report"}, ""},
  };
  for (const Case& c : cases) {
    TerminalRun shell = runInTerminal(c.arguments, std::string(1, kEndOfInput));
    EXPECT_EQ(shell.exitStatus, 0) << shell.output;
    EXPECT_TRUE(shell.output.starts_with(c.banner)) << shell.output;
    EXPECT_EQ(occurrences(shell.output, "Connected to"), c.banner.empty() ? 0 : 1) << shell.output;
  }
}

TEST_F(TerminalTest, ErrorsOfTypedLinesCarryNoPosition) {
  TerminalRun shell =
      runInTerminal({}, "CREATE TABLE a ( n INTEGER ) ;\nSHOW b ;\nSHOW a ;\nEXIT ;\n");
  EXPECT_EQ(shell.exitStatus, 1);
  EXPECT_EQ(shell.output, kBanner +
                              "minidb> minidb> Error: no relation named b\n"
                              "minidb>  n\n---\n(0 rows)\n"
                              "minidb> ");
}

TEST_F(TerminalTest, QuitEndsTheSession) {
  for (bool editing : {false, true}) {
    echoing = editing;
    removeSessionLog();
    TerminalRun shell = runInTerminal({"--log", kLog}, {{kPrompt, ".quit\n"}});
    EXPECT_EQ(shell.exitStatus, 0) << editing;
    EXPECT_EQ(occurrences(shell.output, kPrompt), 1) << shell.output;
    EXPECT_EQ(sessionLog(), ".quit\n") << editing;
  }
}

TEST_F(TerminalTest, CtrlCEndsAReadAndThePromptComesBack) {
  // A .read of a pipe that holds one line and then waits for more.
  ASSERT_EQ(::mkfifo((directory / "pipe").c_str(), 0600), 0);
  int pipe = ::open((directory / "pipe").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(pipe, 0);
  ASSERT_EQ(::write(pipe, "SHOW a ;\n", 9), 9);
  writeScript("outer.txt", {".read pipe", "SHOW b ;"});
  TerminalRun shell = runInTerminal({}, {{kPrompt, ".read outer.txt\n"},
                                         {"no relation named a\n", {kInterrupt}},
                                         {kPrompt, std::string("SHOW c ;\n") + kEndOfInput}});
  ::close(pipe);
  EXPECT_EQ(shell.exitStatus, 1);
  // The rest of outer.txt does not run.
  EXPECT_EQ(shell.output, kBanner +
                              "minidb> pipe:1: Error: no relation named a\n"
                              "Error: .read interrupted\n"
                              "minidb> Error: no relation named c\n"
                              "minidb> \n");
}

// Ctrl-Z and `fg` while a .read waits for its pipe: the continue is the
// editor's business only, and the .read goes on reading.
TEST_F(TerminalTest, AReadGoesOnAfterTheShellWasStoppedAndContinued) {
  ASSERT_EQ(::mkfifo((directory / "pipe").c_str(), 0600), 0);
  int pipe = ::open((directory / "pipe").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(pipe, 0);
  ASSERT_EQ(::write(pipe, "SHOW a ;\n", 9), 9);
  // The second line comes, and then the end of the pipe, once the shell
  // goes on.
  auto stopContinueAndWrite = [&pipe](pid_t shell, int) {
    ASSERT_TRUE(waitUntilStopped(shell));
    ::kill(shell, SIGCONT);
    ASSERT_EQ(::write(pipe, "SHOW b ;\n", 9), 9);
    ::close(pipe);
    pipe = -1;
  };
  TerminalRun shell =
      runInTerminal({}, {{kPrompt, ".read pipe\n"},
                         {"no relation named a\n", "", SIGSTOP, stopContinueAndWrite},
                         {kPrompt, std::string(1, kEndOfInput)}});
  if (pipe >= 0) ::close(pipe);
  EXPECT_EQ(shell.exitStatus, 1);
  EXPECT_EQ(shell.output, kBanner +
                              "minidb> pipe:1: Error: no relation named a\n"
                              "pipe:2: Error: no relation named b\n"
                              "minidb> \n");
}

// Ctrl-C while the shell waits for a FIFO's writer: the open never waits,
// the read does, and the signal ends that wait.
TEST_F(TerminalTest, CtrlCEndsTheWaitForAPipeNobodyWrites) {
  ASSERT_EQ(::mkfifo((directory / "pipe").c_str(), 0600), 0);
  const std::string pipePath = std::filesystem::canonical(directory / "pipe").string();
  // Ctrl-C only once the shell holds the pipe open and waits in ppoll
  // (system call 271 on x86-64, 73 on arm64), so that it is that wait the
  // signal cuts short.
  auto waitUntilWaitingOnThePipe = [&pipePath](pid_t pid, int) {
    const std::string process = "/proc/" + std::to_string(pid);
    for (int attempt = 0; attempt < 500; ++attempt) {
      std::string number = readFile(process + "/syscall");
      number = number.substr(0, number.find(' '));
      bool holdsPipe = false;
      std::error_code ignored;
      for (const auto& entry : std::filesystem::directory_iterator(process + "/fd", ignored)) {
        holdsPipe = holdsPipe || std::filesystem::read_symlink(entry.path(), ignored) == pipePath;
      }
      if (holdsPipe && (number == "271" || number == "73")) return;
      ::usleep(10000);
    }
    ADD_FAILURE() << "the shell does not wait on the pipe";
  };
  const std::pair<std::string, std::string> commands[] = {
      {".read pipe", ".read interrupted"},
      {".import pipe t", ".import interrupted"},
  };
  for (const auto& [command, refusal] : commands) {
    TerminalRun shell = runInTerminal({}, {{kPrompt, command + "\n", 0, waitUntilWaitingOnThePipe},
                                           {"", {kInterrupt}},
                                           {kNextPrompt, std::string(1, kEndOfInput)}});
    EXPECT_EQ(shell.exitStatus, 1) << command;
    EXPECT_EQ(shell.output, kBanner + "minidb> Error: " + refusal +
                                "\n"
                                "minidb> \n")
        << command;
  }
}

// Ctrl-C while a statement or a command runs: it is refused, changes
// nothing, and the prompt comes back, --bail or not. Each runs for seconds
// unless stopped: a product of 9 * 10^6 tuples, and the .import of 4 * 10^5
// rows.
TEST_F(TerminalTest, CtrlCStopsWhatRunsAndThePromptComesBack) {
  std::string column;
  for (int i = 0; i < 3000; ++i) column += std::to_string(i) + "\n";
  writeFile(directory / "a.csv", "x\n" + column);
  writeFile(directory / "b.csv", "y\n" + column);
  std::string rows = "x,y\n";
  for (int i = 0; i < 400000; ++i) rows += std::to_string(i) + ",v" + std::to_string(i) + "\n";
  writeFile(directory / "big.csv", rows);
  writeScript("outer.txt", {".read inner.txt", "SHOW never ;"});
  writeScript("inner.txt", {"SHOW a PRODUCT b ;", "SHOW never ;"});
  struct Case {
    std::string typed;
    std::string refusal;
  };
  const Case cases[] = {
      {"SHOW a PRODUCT b ;", "Error: interrupted\n"},
      {"p <- a PRODUCT b ;", "Error: interrupted\n"},
      {".read outer.txt", "inner.txt:1: Error: interrupted\nError: .read interrupted\n"},
      {".import big.csv big", "Error: interrupted\n"},
  };
  using Clock = std::chrono::steady_clock;
  for (const Case& c : cases) {
    for (bool editing : {false, true}) {
      echoing = editing;
      Clock::time_point sent;
      Clock::time_point refused;
      TerminalRun shell = runInTerminal(
          {"--bail"},
          {{kPrompt, ".import a.csv a\n"},
           {kPrompt, ".import b.csv b\n"},
           {kPrompt, c.typed + "\n", 0,
            [](pid_t, int) { std::this_thread::sleep_for(std::chrono::milliseconds(300)); }},
           {"", {kInterrupt}, 0, [&sent](pid_t, int) { sent = Clock::now(); }},
           {"interrupted", "", 0, [&refused](pid_t, int) { refused = Clock::now(); }},
           {kPrompt, ".import a.csv c\n"},
           {kPrompt, ".tables\n"},
           {kPrompt, {kEndOfInput}}});
      EXPECT_EQ(shell.exitStatus, 1) << c.typed << " " << editing;
      EXPECT_EQ(occurrences(shell.output, "Error:"), occurrences(c.refusal, "Error:"))
          << shell.output.substr(0, 1000);
      if (editing) continue;
      // The interrupt is over once the prompt is back: the next command runs.
      // Nothing else changed.
      const std::string end = c.refusal + "minidb> minidb> a\nb\nc\nminidb> \n";
      EXPECT_TRUE(shell.output.ends_with(end)) << c.typed << ": " << shell.output.substr(0, 1000);
      const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(refused - sent);
      // A tenth of a second on an idle machine; the bound leaves room for a
      // busy one.
      EXPECT_LT(took.count(), 1000) << c.typed;
    }
  }
}

TEST_F(TerminalTest, AStatementGoesOnOverLinesAtThePromptForMore) {
  for (bool editing : {false, true}) {
    echoing = editing;
    removeSessionLog();
    TerminalRun shell =
        runInTerminal({"--log", kLog}, {{kPrompt, "CREATE TABLE a (n INTEGER); SHOW\n"},
                                        {kContinuationPrompt, "  a\n"},
                                        {kContinuationPrompt, ";\n"},
                                        {kNextPrompt, std::string(1, kEndOfInput)}});
    EXPECT_EQ(shell.exitStatus, 0) << editing;
    EXPECT_EQ(occurrences(shell.output, kContinuationPrompt), 2) << shell.output;
    EXPECT_EQ(occurrences(shell.output, " n\r\n---\r\n(0 rows)\r\n") +
                  occurrences(shell.output, " n\n---\n(0 rows)\n"),
              1)
        << shell.output;
    EXPECT_EQ(sessionLog(), "CREATE TABLE a (n INTEGER); SHOW\n  a\n;\n") << editing;
    if (!editing) {
      EXPECT_EQ(shell.output, kBanner + "minidb>    ...>    ...>  n\n---\n(0 rows)\nminidb> \n");
    }
  }
}

TEST_F(TerminalTest, CtrlCAtThePromptForMoreDropsTheUnfinishedStatement) {
  for (bool editing : {false, true}) {
    echoing = editing;
    removeSessionLog();
    // "t ;" after the Ctrl-C is a statement of its own: the SHOW before it
    // is gone.
    TerminalRun shell =
        runInTerminal({"--log", kLog}, {{kPrompt, "SHOW\n"},
                                        {kContinuationPrompt, {kInterrupt}},
                                        {kPrompt, "t ;\n"},
                                        {kNextPrompt, std::string(1, kEndOfInput)}});
    EXPECT_EQ(shell.exitStatus, 1) << editing;
    EXPECT_EQ(occurrences(shell.output, "Error: unknown statement \"t\" at token 1"), 1)
        << shell.output;
    EXPECT_EQ(sessionLog(), "t ;\n") << editing;
    if (!editing) {
      EXPECT_EQ(
          shell.output,
          kBanner +
              "minidb>    ...> \nminidb> Error: unknown statement \"t\" at token 1\nminidb> \n");
    }
  }
}

}  // namespace
}  // namespace minidb::testing
