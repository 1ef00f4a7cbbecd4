// A libFuzzer target for the whole interpreter: every line of the input goes
// through parse with one engine, whose command log is then saved.
//
// The save file goes to the process's scratch directory (ScratchDirectory.h).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ScratchDirectory.h"
#include "engine/DBEngine.h"
#include "interpreter/Parserv4.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static minidb::fuzz::ScratchDirectory scratch;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  minidb::DBEngine engine;
  // Every piece between line feeds is a line, the last one too, so an empty
  // input is one empty line.
  for (;;) {
    std::size_t end = input.find('\n');
    minidb::parse(std::string(input.substr(0, end)), engine);
    if (end == std::string_view::npos) break;
    input.remove_prefix(end + 1);
  }
  static const std::string saveFile = scratch.file("savefile.txt");
  int error = 0;
  engine.saveLog(saveFile, error);
  return 0;
}
