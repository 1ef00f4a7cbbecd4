// minidb-shell typed at: standard input is a pseudo-terminal.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "shell/ShellFixture.h"

namespace minidb::testing {
namespace {

constexpr char kEndOfInput = '\x04';  // what Ctrl-D sends
constexpr char kInterrupt = '\x03';   // what Ctrl-C sends
constexpr const char* kPrompt = "minidb> ";

int prompts(const std::string& output) {
  int count = 0;
  for (std::size_t at = output.find(kPrompt); at != std::string::npos;
       at = output.find(kPrompt, at + 1)) {
    ++count;
  }
  return count;
}
constexpr int kPatienceMilliseconds = 30000;

struct TerminalRun {
  int exitStatus = -1;
  std::string output;  // standard output and error, as the terminal shows them
};

class TerminalTest : public ShellTest {
 protected:
  // Runs the shell with all three standard streams on a new terminal, types
  // `typed` into it and collects what the shell prints until it exits. The
  // terminal neither echoes the typing nor turns "\n" into "\r\n", so the
  // output is the shell's own bytes.
  TerminalRun runInTerminal(const std::vector<std::string>& arguments, const std::string& typed) {
    return runInTerminal(arguments, std::vector<std::string>{typed}, 0);
  }

  // The same, typing each of `pieces` once the shell has shown one more
  // prompt, the first after `promptsFirst` prompts, and those after the
  // first only once the shell has printed `shownFirst`.
  TerminalRun runInTerminal(const std::vector<std::string>& arguments,
                            std::vector<std::string> pieces, int promptsFirst,
                            const std::string& shownFirst = "") {
    termios settings{};
    settings.c_iflag = ICRNL;
    settings.c_cflag = CS8 | CREAD;
    settings.c_lflag = ICANON | ISIG;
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

    TerminalRun result;
    int terminal = -1;
    pid_t pid = forkpty(&terminal, nullptr, &settings, nullptr);
    if (pid < 0) {
      ADD_FAILURE() << "forkpty: " << std::strerror(errno);
      return result;
    }
    if (pid == 0) {
      if (::chdir(directory.path().c_str()) == 0) ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    result.output = readUntilClosed(terminal, pid, std::move(pieces), promptsFirst, shownFirst);
    ::close(terminal);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
  }

 private:
  // Everything the terminal shows until the shell closes it, typing the
  // pieces on the way; kills a shell that keeps it open but falls silent for
  // too long. Canonical input holds the typed lines until the shell reads
  // them.
  static std::string readUntilClosed(int terminal, pid_t pid, std::vector<std::string> pieces,
                                     int promptsFirst, const std::string& shownFirst) {
    std::string output;
    char buffer[4096];
    pollfd waiting{terminal, POLLIN, 0};
    std::size_t typed = 0;
    while (true) {
      while (typed < pieces.size() && prompts(output) >= promptsFirst + static_cast<int>(typed) &&
             (typed == 0 || output.find(shownFirst) != std::string::npos)) {
        const std::string& piece = pieces[typed++];
        EXPECT_EQ(::write(terminal, piece.data(), piece.size()),
                  static_cast<ssize_t>(piece.size()));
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
      if (count <= 0) return output;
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
}

TEST_F(TerminalTest, CtrlCDropsTheLineBeingTypedAndPromptsAfresh) {
  TerminalRun shell = runInTerminal(
      {"--report"},
      {std::string("SHOW Dropped") + kInterrupt, std::string("SHOW Kept ;\n") + kEndOfInput}, 1);
  EXPECT_EQ(shell.exitStatus, 0);
  EXPECT_EQ(shell.output, "minidb> \nminidb> TokenList: SHOW  Kept  ;  \nminidb> \n");
  EXPECT_EQ(saveFile(), "SHOW Kept ;\n");
}

TEST_F(TerminalTest, DoesNotPromptWhenStandardInputIsNamed) {
  const std::vector<std::string> lines = {"SHOW Dogs ;", "INSERT INTO a VALUES FROM ( 1 ) ;"};
  TerminalRun shell = runInTerminal({"--report", "-"}, joinLines(lines) + kEndOfInput);
  EXPECT_EQ(shell.exitStatus, 0);
  EXPECT_EQ(shell.output, interpreterOutput(lines));
  EXPECT_EQ(saveFile(), joinLines(lines));
}

TEST_F(TerminalTest, ErrorsOfTypedLinesCarryNoPosition) {
  TerminalRun shell =
      runInTerminal({}, "CREATE TABLE a ( n INTEGER ) ;\nSHOW b ;\nSHOW a ;\nEXIT ;\n");
  EXPECT_EQ(shell.exitStatus, 1);
  EXPECT_EQ(shell.output,
            "minidb> minidb> Error: no relation named b\n"
            "minidb>  n\n---\n(0 rows)\n"
            "minidb> ");
}

TEST_F(TerminalTest, CtrlCEndsAReadAndThePromptComesBack) {
  // A .read of a pipe that holds one line and then waits for more.
  ASSERT_EQ(::mkfifo((directory / "pipe").c_str(), 0600), 0);
  int pipe = ::open((directory / "pipe").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(pipe, 0);
  ASSERT_EQ(::write(pipe, "SHOW a ;\n", 9), 9);
  writeScript("outer.txt", {".read pipe", "SHOW b ;"});
  TerminalRun shell = runInTerminal(
      {},
      {".read outer.txt\n", std::string(1, kInterrupt), std::string("SHOW c ;\n") + kEndOfInput}, 0,
      "no relation named a\n");
  ::close(pipe);
  EXPECT_EQ(shell.exitStatus, 1);
  // The rest of outer.txt does not run.
  EXPECT_EQ(shell.output,
            "minidb> pipe:1: Error: no relation named a\n"
            "Error: .read interrupted\n"
            "minidb> Error: no relation named c\n"
            "minidb> \n");
}

}  // namespace
}  // namespace minidb::testing
