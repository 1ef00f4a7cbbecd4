// Replacing a file as a whole: readers see the old contents or the new, never
// a mixture, and a failed write leaves the old file as it was. Every file
// minidb writes goes through here, in one of two modes: a file that holds
// data must be a regular file, while an output may also be a device or a
// pipe, which is then written straight through.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "io/FileError.h"

namespace minidb {

// What may stand at the path of a replacement.
enum class WriteTarget {
  // A regular file or nothing. Anything else (a device, a FIFO, a socket) is
  // refused with kNotRegularFile and left alone: for the files that hold a
  // database's data.
  kFile,
  // A regular file or nothing is replaced as for kFile; into anything else
  // the contents are written straight, so that an output may go to
  // /dev/stdout, into a pipe, or be discarded into /dev/null. A write error
  // of such a target (ENOSPC from /dev/full) fails the replacement; what was
  // written before it has reached the target.
  kStream,
};

struct WriteOptions {
  WriteTarget target = WriteTarget::kFile;
  // The permission bits of a new file, less the umask. A replaced file keeps
  // its own.
  mode_t newFileMode = 0666;
  // Asked when a signal interrupts a write into what is written straight
  // through (a FIFO whose reader has stopped reading waits for ever): true
  // ends the write, which then fails with EINTR. Null: the write goes on.
  bool (*stopRequested)() = nullptr;
};

// One replacement of a file, written in chunks: begin(), write() any number
// of times, then commit(). Until commit() succeeds the old file stays as it
// was; a replacement that is abandoned, or destroyed before its commit,
// leaves nothing behind. A target written straight through (kStream) gets
// each chunk as it is written.
//
// The path is followed through symlinks to the file they lead to, which is
// replaced in its own directory: the link stays a link. A chain of more than
// 40 links, or a loop, fails with ELOOP; a directory with EISDIR. A link
// that leads to a missing file makes that file. A link in /proc that stands
// for an open file (/dev/stdout, /proc/self/fd/1) is not a name to replace:
// it is written straight through in kStream, and refused in kFile.
//
// The new file is written in the target's directory, synced to disk and
// renamed over the target in one step; then the directory is synced, so
// that a replacement that succeeded survives a power loss. Where the system
// offers unnamed files (Linux's O_TMPFILE) the new file has no name until it
// is complete, so a process killed while writing leaves nothing behind;
// elsewhere it is written under a temporary name beside the target, which
// is removed on every failure. Either way the complete file is named
// "NAME.tmp.PID.N" for the moment between naming it and renaming it over the
// target, which no system call spans; a temporary whose process no longer
// exists, left by a kill in that moment, is removed by the next replacement
// of the same file. A write past the process's file size limit fails with
// EFBIG instead of ending the process.
//
// Each step returns false, with error() set to the errno of the step that
// failed (or kNotRegularFile), when it fails; the replacement is then over
// and the old file untouched, except when only the final directory sync
// failed: the new contents are then in place but may not survive a power
// loss. Never throws.
class FileReplacement {
 public:
  FileReplacement() = default;
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Finds what stands at `path` and opens the file that the chunks go to.
  bool begin(const std::string& path, WriteOptions options);
  bool write(std::string_view chunk);
  // Puts the new file in place (a target written straight through only
  // needs closing).
  bool commit();
  // Drops the new file; the old one stays as it was.
  void abandon();

  int error() const { return failure; }

 private:
  bool fail(int number);
  bool beginThroughProcLink();
  bool beginStraight();
  bool beginNewFile();
  bool nameUnnamedFile();

  int directory = -1;
  int file = -1;
  std::string name;       // the target's name in `directory`
  std::string temporary;  // the new file's name, while it has one
  bool straight = false;  // the target itself is open for writing
  bool hadTarget = false;
  mode_t targetMode = 0;
  WriteOptions options;
  int failure = 0;
};

// Replaces the file at `path` with `contents` in one FileReplacement.
// False, with `error` set as error() is, when a step fails. Never throws.
bool replaceFile(const std::string& path, std::string_view contents, int& error,
                 WriteOptions options = {});

}  // namespace minidb
