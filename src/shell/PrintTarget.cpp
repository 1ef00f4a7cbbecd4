#include "shell/PrintTarget.h"

#include <iostream>
#include <utility>

#include "io/FileError.h"
#include "io/ReplaceFile.h"
#include "types/Interruption.h"

namespace minidb::shell {

void PrintTarget::print(std::string_view text) {
  if (path.empty()) {
    std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
  } else {
    collected.append(text);
  }
}

bool PrintTarget::printRelation(const Relation& relation, const OutputSettings& settings) {
  if (!path.empty()) {
    // A relation whose printing was interrupted or ran out of memory leaves
    // no part of itself in the file.
    const std::size_t before = collected.size();
    try {
      return formatRelation(relation, settings, collected);
    } catch (...) {
      collected.resize(before);
      throw;
    }
  }
  std::string buffer;
  // A piece at a time, so that a large relation is never held as text
  // whole, and a failed write stops the formatting.
  return formatRelation(relation, settings, buffer, [](std::string& piece) {
    std::cout.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    piece.clear();
    return !std::cout.bad();
  });
}

bool PrintTarget::switchTo(const std::string& file, bool onlyOnce, int depth, std::string& error) {
  const bool written = writeFile(error);
  path = file;
  once = onlyOnce && !file.empty() ? Once::kNext : Once::kNo;
  onceDepth = depth;
  return written;
}

bool PrintTarget::finishedOne(int depth, std::string& error) {
  if (once == Once::kNo || depth > onceDepth) return true;
  // The first one to finish is the .once itself. A .read that ends after a
  // .once among its last lines ends it too.
  if (once == Once::kNext && depth == onceDepth) {
    once = Once::kThis;
    return true;
  }
  once = Once::kNo;
  return writeFile(error);
}

bool PrintTarget::close(std::string& error) {
  once = Once::kNo;
  return writeFile(error);
}

bool PrintTarget::writeFile(std::string& error) {
  if (path.empty()) return true;
  const std::string file = std::exchange(path, std::string());
  const std::string text = std::exchange(collected, std::string());
  int number = 0;
  // Into a device or a FIFO (/dev/stdout, a pager's pipe) the text goes
  // straight through; only a regular file is replaced.
  if (replaceFile(file, text, number, {WriteTarget::kStream, 0666, &interruptRequested})) {
    return true;
  }
  error = "cannot write " + file + ": " + fileErrorText(number);
  return false;
}

}  // namespace minidb::shell
