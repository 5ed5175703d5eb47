/*
 * Replaces files by way of a temporary neighbour, and reads files whole, through POSIX calls. The
 * write is a fixed chain (folder, temporary file, flush, caller's step, rename, folder flush) that
 * stops at the first failure and reports which step it was. The order carries the guarantee: the
 * data must be on the device before the rename makes it visible. Each failure after the temporary
 * file is made and before it is renamed must also remove that file.
 */
#include "platform/io/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace fv::platform {
namespace {

namespace fs = std::filesystem;

std::string ErrnoText(int error) { return std::error_code(error, std::generic_category()).message(); }

// Returns 0 or the errno of the failed write. One write may take only part of the data: if 4 of 10
// bytes go out, the loop goes on with the other 6. A signal that interrupts the call is no error,
// so it is tried again.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// A bare name such as "save.dat" has no parent and gives ".", since an empty string could not be
// opened as a folder for the last flush.
std::string FolderOf(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  return parent.empty() ? "." : parent.string();
}

}  // namespace

AtomicWriteResult WriteFileAtomically(const std::string& path, std::string_view bytes,
                                      const AtomicWriteOptions& options) {
  AtomicWriteResult result;
  auto fail = [&result](AtomicWriteStep step, std::string error) {
    result.ok = false;
    result.failedAt = step;
    result.error = std::move(error);
    return result;
  };
  auto allowed = [&options](AtomicWriteStep step) { return !options.fault || options.fault(step); };
  static const std::string kInjected = "injected fault";

  if (!allowed(AtomicWriteStep::CreateFolder)) return fail(AtomicWriteStep::CreateFolder, kInjected);
  const std::string folder = FolderOf(path);
  std::error_code ec;
  // A folder that already exists is no error here, and the error_code form reports failure without
  // throwing.
  if (options.createFolders) fs::create_directories(folder, ec);
  if (ec) return fail(AtomicWriteStep::CreateFolder, ec.message());
  if (!fs::is_directory(folder, ec)) return fail(AtomicWriteStep::CreateFolder, ec ? ec.message() : "not a folder");

  if (!allowed(AtomicWriteStep::WriteTemp)) return fail(AtomicWriteStep::WriteTemp, kInjected);
  std::string temp;
  int fd = -1;
  if (options.uniqueTemp) {
    temp = path + ".tmp-XXXXXX";
    // The six X are replaced inside the string itself, so afterwards it holds the real name that
    // the rename and the clean-up need.
    fd = ::mkostemp(temp.data(), O_CLOEXEC);  // made with O_EXCL, mode 0600
    if (fd >= 0 && ::fchmod(fd, static_cast<mode_t>(options.mode)) != 0) {
      // Saved first, because close and unlink may overwrite errno.
      const int error = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      return fail(AtomicWriteStep::WriteTemp, ErrnoText(error));
    }
  } else {
    temp = path + ".tmp";
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(options.mode));
  }
  if (fd < 0) return fail(AtomicWriteStep::WriteTemp, ErrnoText(errno));
  auto dropTemp = [&temp] { ::unlink(temp.c_str()); };
  if (const int error = WriteAll(fd, bytes); error != 0) {
    ::close(fd);
    dropTemp();
    return fail(AtomicWriteStep::WriteTemp, ErrnoText(error));
  }

  if (!allowed(AtomicWriteStep::SyncTemp)) {
    ::close(fd);
    dropTemp();
    return fail(AtomicWriteStep::SyncTemp, kInjected);
  }
  // Without this flush the rename could reach the device before the data, and a power loss would
  // leave the target empty or partial. The first error is kept, and the descriptor is closed
  // either way.
  int syncError = ::fsync(fd) == 0 ? 0 : errno;
  // A close can report a delayed write error; it counts as much as the flush.
  if (::close(fd) != 0 && syncError == 0) syncError = errno;
  if (syncError != 0) {
    dropTemp();
    return fail(AtomicWriteStep::SyncTemp, ErrnoText(syncError));
  }

  if (options.beforeRename) {
    // The text decides the outcome, so a step that returns false without giving one gets a
    // default. The fault hook is asked about this step only when the caller supplied one.
    std::string error;
    if (!allowed(AtomicWriteStep::BeforeRename)) error = kInjected;
    else if (!options.beforeRename(error) && error.empty()) error = "the step before the rename failed";
    if (!error.empty()) {
      dropTemp();
      return fail(AtomicWriteStep::BeforeRename, error);
    }
  }

  if (!allowed(AtomicWriteStep::Rename)) {
    dropTemp();
    return fail(AtomicWriteStep::Rename, kInjected);
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int error = errno;
    dropTemp();
    return fail(AtomicWriteStep::Rename, ErrnoText(error));
  }

  // Until the folder entry is on the device a power loss may bring the old name back.
  if (!allowed(AtomicWriteStep::SyncFolder)) return fail(AtomicWriteStep::SyncFolder, kInjected);
  // From here on there is no temporary file to remove: its name is now the target's. The folder is
  // opened only to give fsync a descriptor.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return fail(AtomicWriteStep::SyncFolder, ErrnoText(errno));
  const int dirError = ::fsync(dir) == 0 ? 0 : errno;
  ::close(dir);
  if (dirError != 0) return fail(AtomicWriteStep::SyncFolder, ErrnoText(dirError));
  result.ok = true;
  return result;
}

FileReadResult ReadWholeFile(const std::string& path) {
  FileReadResult result;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    // ENOTDIR means that a parent in the path is not a folder, so nothing can exist at the path
    // and it counts as missing.
    result.status = (error == ENOENT || error == ENOTDIR) ? FileReadStatus::Missing : FileReadStatus::Unreadable;
    if (result.status == FileReadStatus::Unreadable) result.error = ErrnoText(error);
    return result;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    result.status = FileReadStatus::Unreadable;
    result.error = S_ISDIR(info.st_mode) ? "is a folder" : "not a regular file";
    ::close(fd);
    return result;
  }
  result.bytes.resize(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  for (;;) {
    // The buffer must have room before each read, because a read of zero bytes returns 0 and would
    // look like the end of the file. A 100-byte file fills its 100 bytes, grows to 65636, reads 0
    // and is cut back to 100.
    if (done == result.bytes.size()) result.bytes.resize(done + 65536);  // the file grew, or st_size was 0
    const ssize_t n = ::read(fd, result.bytes.data() + done, result.bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      result.status = FileReadStatus::Unreadable;
      result.error = ErrnoText(errno);
      result.bytes.clear();
      ::close(fd);
      return result;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  result.bytes.resize(done);
  result.status = FileReadStatus::Ok;
  return result;
}

}  // namespace fv::platform
