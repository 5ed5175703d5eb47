/*
 * Reads a whole file, moving its bytes to the caller on success or building a path-prefixed reason
 * on failure, with the ENOENT text for a missing file.
 */
#include "platform/lua/module_files.h"

#include <cerrno>
#include <cstring>

#include "platform/io/file_io.h"

namespace fv::platform {

bool ReadModuleFile(const std::string& path, std::string* contents, std::string* error) {
  FileReadResult read = ReadWholeFile(path);
  if (read.ok()) {
    *contents = std::move(read.bytes);
    return true;
  }
  *error = path + ": " + (read.status == FileReadStatus::Missing ? std::strerror(ENOENT) : read.error);
  return false;
}

}  // namespace fv::platform
