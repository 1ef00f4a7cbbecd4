// A libFuzzer target for the whole interpreter: every line of the input goes
// through parse with one engine, whose command log is then saved.
//
// Once per process the target makes a scratch directory and works in it, so
// the save file lands there, and silences std::cout, so output costs nothing.
// Paths handed to the fuzzer (corpus, artifacts) must therefore be absolute.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "engine/DBEngine.h"
#include "interpreter/Parserv4.h"

namespace {

// Swallows everything written to it.
class NullBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

// The scratch directory, made and entered on first use and removed at exit.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::error_code error;
    std::string pattern =
        (std::filesystem::temp_directory_path(error) / "minidb-fuzz-XXXXXX").string();
    if (error || ::mkdtemp(pattern.data()) == nullptr || ::chdir(pattern.c_str()) != 0) {
      std::perror("minidb fuzzer: no scratch directory");
      std::abort();
    }
    root = pattern;
    previousOutput = std::cout.rdbuf(&silence);
  }
  ~ScratchDirectory() {
    std::cout.rdbuf(previousOutput);
    std::error_code ignored;
    std::filesystem::current_path(root.parent_path(), ignored);
    std::filesystem::remove_all(root, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

 private:
  std::filesystem::path root;
  NullBuffer silence;
  std::streambuf* previousOutput = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ScratchDirectory scratch;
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
  engine.save();
  return 0;
}
