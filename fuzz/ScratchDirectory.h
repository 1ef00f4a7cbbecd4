// What every fuzz target does once per process: make a scratch directory for
// the files an input writes, and silence std::cout, so that output costs
// nothing.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>

namespace minidb::fuzz {

// Swallows everything written to it.
class NullBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

// The scratch directory, made on construction and removed with everything in
// it on destruction.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::error_code error;
    std::string pattern =
        (std::filesystem::temp_directory_path(error) / "minidb-fuzz-XXXXXX").string();
    if (error || ::mkdtemp(pattern.data()) == nullptr) {
      std::perror("minidb fuzzer: no scratch directory");
      std::abort();
    }
    root = pattern;
    previousOutput = std::cout.rdbuf(&silence);
  }
  ~ScratchDirectory() {
    std::cout.rdbuf(previousOutput);
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  // The path of the file `name` in the directory.
  std::string file(const std::string& name) const { return (root / name).string(); }

  // Makes the directory the working directory, for targets whose inputs
  // write files named relative to it; aborts when it cannot.
  void enter() const {
    if (::chdir(root.c_str()) != 0) {
      std::perror("minidb fuzzer: cannot enter the scratch directory");
      std::abort();
    }
  }

  // Removes every file an earlier input left, so that each input starts in
  // an empty directory and its outcome depends on it alone.
  void empty() const {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(root, ignored)) {
      std::filesystem::remove_all(entry.path(), ignored);
    }
  }

 private:
  std::filesystem::path root;
  NullBuffer silence;
  std::streambuf* previousOutput = nullptr;
};

// Writes `contents` as the whole file `path` (0600), as far as it can: an
// input's files need no error of their own.
inline void writeWholeFile(const std::string& path, std::string_view contents) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  while (!contents.empty()) {
    ssize_t written = ::write(fd, contents.data(), contents.size());
    if (written <= 0) break;
    contents.remove_prefix(static_cast<std::size_t>(written));
  }
  ::close(fd);
}

}  // namespace minidb::fuzz
