// A built program started in the background, for tests that act on it while
// it runs: its standard input and output may be pipes the test holds, it may
// run under resource limits, and the test may signal it before waiting for
// its end. Standard error, and standard output when it is no pipe, go to
// files that wait() reads.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/Subprocess.h"
#include "support/TemporaryDirectory.h"

namespace minidb::testing {

struct ProgramOptions {
  // Standard input: a pipe that the test writes to (inputPipe()), or else
  // this file, or /dev/null when it is empty.
  bool pipeInput = false;
  std::filesystem::path inputFile;
  // Standard output: a pipe that the test reads (outputPipe()), or else a
  // file.
  bool pipeOutput = false;
  // setrlimit(resource, {soft, hard}) in the child before it starts.
  std::vector<std::pair<int, rlim_t>> softLimits;
};

class RunningProgram {
 public:
  RunningProgram(const std::string& program, const std::vector<std::string>& arguments,
                 const std::filesystem::path& workingDirectory, const ProgramOptions& options) {
    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    if (options.pipeInput && ::pipe2(input, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    if (options.pipeOutput && ::pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    std::string inputPath =
        options.inputFile.empty() ? std::string("/dev/null") : options.inputFile.string();
    std::string outputPath = (streams / "stdout").string();
    std::string errorPath = (streams / "stderr").string();
    std::string directory = workingDirectory.string();
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
      // Only async-signal-safe calls between fork and exec.
      int in = options.pipeInput ? input[0] : ::open(inputPath.c_str(), O_RDONLY);
      int out = options.pipeOutput ? output[1]
                                   : ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int err = ::open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
          ::dup2(err, 2) < 0 || ::chdir(directory.c_str()) != 0) {
        ::_exit(127);
      }
      for (const auto& [resource, soft] : options.softLimits) {
        rlimit limit{};
        ::getrlimit(resource, &limit);
        limit.rlim_cur = soft;
        if (::setrlimit(resource, &limit) != 0) ::_exit(127);
      }
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    if (options.pipeInput) {
      ::close(input[0]);
      inputEnd = input[1];
    }
    if (options.pipeOutput) {
      ::close(output[1]);
      outputEnd = output[0];
    }
  }

  ~RunningProgram() {
    closeInput();
    closeOutput();
    if (!reaped) {
      ::kill(pid, SIGKILL);
      reap();
    }
  }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  int inputPipe() const { return inputEnd; }
  int outputPipe() const { return outputEnd; }
  void closeInput() { closeEnd(inputEnd); }
  void closeOutput() { closeEnd(outputEnd); }

  // Writes all of `text` to the input pipe.
  void type(const std::string& text) const {
    std::size_t done = 0;
    while (done < text.size()) {
      ssize_t written = ::write(inputEnd, text.data() + done, text.size() - done);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) throw std::runtime_error("cannot write to the program");
      done += static_cast<std::size_t>(written);
    }
  }

  // Returns once the program has taken everything from the input pipe and
  // sleeps, waiting for more.
  void waitUntilInputIsTaken() const {
    using namespace std::chrono_literals;
    for (int tries = 0; tries < 3000; ++tries) {
      int unread = 0;
      if (::ioctl(inputEnd, FIONREAD, &unread) == 0 && unread == 0 && isSleeping()) {
        // A sleeping program can still be between two lines; give it time.
        std::this_thread::sleep_for(50ms);
        if (isSleeping()) return;
      }
      std::this_thread::sleep_for(10ms);
    }
    throw std::runtime_error("the program does not take its input");
  }

  void signal(int signalNumber) const { ::kill(pid, signalNumber); }
  pid_t processId() const { return pid; }

  // Waits for the end of the program; its exit status is -1 when a signal
  // ended it, and the signal is then in terminatingSignal.
  ProcessResult wait() {
    reap();
    ProcessResult result;
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (outputEnd < 0) result.standardOutput = readFile(streams / "stdout");
    result.standardError = readFile(streams / "stderr");
    return result;
  }
  int terminatingSignal() const { return WIFSIGNALED(status) ? WTERMSIG(status) : 0; }

 private:
  static void closeEnd(int& end) {
    if (end >= 0) ::close(end);
    end = -1;
  }

  bool isSleeping() const {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::size_t end = text.rfind(')');
    return end != std::string::npos && end + 2 < text.size() && text[end + 2] == 'S';
  }

  void reap() {
    if (reaped) return;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    reaped = true;
  }

  TemporaryDirectory streams;
  pid_t pid = -1;
  int inputEnd = -1;
  int outputEnd = -1;
  int status = 0;
  bool reaped = false;
};

}  // namespace minidb::testing
