// Replays inputs through the fuzz target without libFuzzer, so that a build
// with any compiler can run the seed corpus. Each argument is a file or a
// directory whose files are replayed in name order. Fails when an input
// cannot be read or when there is none.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// The files named by `relative`: itself, or the regular files in it, as
// absolute paths.
std::vector<std::filesystem::path> inputsOf(const std::filesystem::path& relative,
                                            std::error_code& error) {
  std::filesystem::path argument = std::filesystem::absolute(relative, error);
  if (error) return {};
  if (!std::filesystem::is_directory(argument, error)) return {argument};
  std::vector<std::filesystem::path> files;
  for (std::filesystem::directory_iterator entry(argument, error), end; !error && entry != end;
       entry.increment(error)) {
    if (entry->is_regular_file(error)) files.push_back(entry->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  // Every path is found before the first replay changes the working
  // directory.
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; ++i) {
    std::error_code error;
    std::vector<std::filesystem::path> found = inputsOf(argv[i], error);
    if (error) {
      std::cerr << argv[i] << ": " << error.message() << "\n";
      return 1;
    }
    files.insert(files.end(), found.begin(), found.end());
  }
  for (const std::filesystem::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      std::cerr << file.string() << ": cannot be read\n";
      return 1;
    }
    std::string input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
  }
  std::cerr << "replayed " << files.size() << " inputs\n";
  return files.empty() ? 1 : 0;
}
