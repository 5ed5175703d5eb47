/*
 * Reads a file in one go: it opens the path, checks the kind and size on the open handle, sizes
 * `out` once and fills it, so no buffer is made for a file over the limit.
 */
#include "platform/assets/asset_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <sys/stat.h>

namespace fv::platform {

bool ReadWholeFile(const std::string& path, std::size_t maxBytes, std::string& out,
                   std::string& error) {
  out.clear();
  struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, FileClose> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    error = "cannot open \"" + path + "\": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  // fstat asks about the open handle, so the answer is for the file being read even if the path is
  // renamed meanwhile.
  if (fstat(fileno(file.get()), &st) != 0 || !S_ISREG(st.st_mode)) {
    error = "\"" + path + "\" is not a regular file";
    return false;
  }
  if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
    error = "\"" + path + "\" is larger than " + std::to_string(maxBytes) + " bytes";
    return false;
  }
  out.resize(static_cast<std::size_t>(st.st_size));
  const std::size_t got = out.empty() ? 0 : std::fread(out.data(), 1, out.size(), file.get());
  if (got != out.size() || std::ferror(file.get())) {
    error = "cannot read \"" + path + "\"";
    out.clear();
    return false;
  }
  return true;
}

}  // namespace fv::platform
