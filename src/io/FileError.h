// The errors of the file functions of this layer: the errno of the step that
// failed, or one of the few that no errno value names.
#pragma once

#include <cstring>

namespace minidb {

// A path that leads to something that is not a regular file (a device, a
// FIFO, a socket) where only one may stand; no errno value is negative.
inline constexpr int kNotRegularFile = -1;

// What `error`, an errno value or kNotRegularFile, means: the system's
// description, or "not a regular file".
inline const char* fileErrorText(int error) {
  return error == kNotRegularFile ? "not a regular file" : std::strerror(error);
}

}  // namespace minidb
