// A working directory of a benchmark's own while it lives, removed with its
// files at the end, for benchmarks that write files.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace minidb::bench {

class ScratchDirectory {
 public:
  ScratchDirectory() : previous(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "minidb-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr && ::chdir(pattern.c_str()) == 0) root = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous, ignored);
    if (!root.empty()) std::filesystem::remove_all(root, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  // Whether the directory was made and entered.
  bool ok() const { return !root.empty(); }

 private:
  std::filesystem::path previous;
  std::filesystem::path root;
};

}  // namespace minidb::bench
