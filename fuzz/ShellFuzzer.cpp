// A libFuzzer target for the shell's read loop: line ends, "\r", bytes after
// a NUL, EXIT ending the run and giving the rest of its file back, and
// several inputs in a row. The input is split at each byte 0x1C (the file
// separator) into the contents of up to kMostInputs files, which the shell's
// session then reads in order, as `minidb-shell --report -f FILE ...` would,
// before the log is saved.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ScratchDirectory.h"
#include "engine/DBEngine.h"
#include "shell/InputFile.h"
#include "shell/Session.h"
#include "shell/ShellOutput.h"

namespace {

constexpr char kFileSeparator = '\x1c';
constexpr std::size_t kMostInputs = 4;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static minidb::fuzz::ScratchDirectory scratch;
  static const int discarded = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  std::string_view input(reinterpret_cast<const char*>(data), size);

  std::vector<minidb::shell::InputFile> inputs;
  for (std::size_t i = 0; i < kMostInputs; ++i) {
    std::size_t end = i + 1 < kMostInputs ? input.find(kFileSeparator) : std::string_view::npos;
    std::string path = scratch.file("input-" + std::to_string(i));
    minidb::fuzz::writeWholeFile(path, input.substr(0, end));
    inputs.push_back(minidb::shell::InputFile::open(path));
    if (end == std::string_view::npos) break;
    input.remove_prefix(end + 1);
  }

  minidb::DBEngine engine;
  {
    minidb::shell::ShellOutput output(discarded, false);
    minidb::shell::runInputs(inputs, engine, output, false);
  }
  static const std::string saveFile = scratch.file("savefile.txt");
  int error = 0;
  engine.saveLog(saveFile, error);
  return 0;
}
