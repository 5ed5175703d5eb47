#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "sdk_core/util/qn_comm_util.h"

namespace fv::QNSDK::Plugin {

namespace fs = std::filesystem;

void QNCommUtil::ClearFolder(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(path, ec))) return;
  std::vector<fs::path> folders;
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(path)) {
    // A link to a folder is removed as a link: clearing never reaches outside the folder.
    (entry.is_directory() && !entry.is_symlink() ? folders : files).push_back(entry.path());
  }
  for (const fs::path& folder : folders) fs::remove_all(folder);
  for (const fs::path& file : files) fs::remove(file);
}

void QNCommUtil::CreateFile(const fs::path& path) {
  if (fs::exists(fs::symlink_status(path))) return;
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  // O_EXCL: a file that appeared since the check is left as it is.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (errno == EEXIST) return;
    throw fs::filesystem_error("CreateFile", path, std::error_code(errno, std::generic_category()));
  }
  ::close(fd);
}

bool QNCommUtil::IsEmptyFolder(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_directory(path, ec)) return true;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path)) {
    if (entry.is_directory()) continue;
    if (entry.path().extension().string().find("meta") == std::string::npos) return false;
  }
  return true;
}

}  // namespace fv::QNSDK::Plugin
