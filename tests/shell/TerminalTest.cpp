// minidb-shell typed at: standard input is a pseudo-terminal.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "shell/ShellFixture.h"

namespace minidb::testing {
namespace {

constexpr char kEndOfInput = '\x04';  // what Ctrl-D sends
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
    termios settings{};
    settings.c_iflag = ICRNL;
    settings.c_cflag = CS8 | CREAD;
    settings.c_lflag = ICANON;
    settings.c_cc[VEOF] = kEndOfInput;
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
    // Canonical input holds the typed lines until the shell reads them.
    EXPECT_EQ(::write(terminal, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    result.output = readUntilClosed(terminal, pid);
    ::close(terminal);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
  }

 private:
  // Everything the terminal shows until the shell closes it; kills a shell
  // that keeps it open but falls silent for too long.
  static std::string readUntilClosed(int terminal, pid_t pid) {
    std::string output;
    char buffer[4096];
    pollfd waiting{terminal, POLLIN, 0};
    while (true) {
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
  TerminalRun shell = runInTerminal({}, "SHOW Dogs\nSHOW Dogs ;\n;\nEXIT ;\nSHOW Never ;\n");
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
  TerminalRun shell = runInTerminal({}, std::string("SHOW Dogs ;\n") + kEndOfInput);
  EXPECT_EQ(shell.exitStatus, 0);
  EXPECT_EQ(shell.output, "minidb> TokenList: SHOW  Dogs  ;  \nminidb> \n");
  EXPECT_EQ(saveFile(), "SHOW Dogs ;\n");
}

TEST_F(TerminalTest, DoesNotPromptWhenStandardInputIsNamed) {
  const std::vector<std::string> lines = {"SHOW Dogs ;", "INSERT INTO a VALUES FROM ( 1 ) ;"};
  TerminalRun shell = runInTerminal({"-"}, joinLines(lines) + kEndOfInput);
  EXPECT_EQ(shell.exitStatus, 0);
  EXPECT_EQ(shell.output, interpreterOutput(lines));
  EXPECT_EQ(saveFile(), joinLines(lines));
}

}  // namespace
}  // namespace minidb::testing
