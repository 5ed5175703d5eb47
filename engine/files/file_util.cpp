#include "engine/files/file_util.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <system_error>

#include "engine/core/log.h"
#include "platform/io/file_io.h"

namespace fv {

namespace fs = std::filesystem;

namespace {

// Large reads keep MD5 of bundle-sized files bound by the hash, not by system calls.
constexpr std::size_t kHashBufferSize = 1 << 20;

struct EvpContextDeleter {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using EvpContext = std::unique_ptr<EVP_MD_CTX, EvpContextDeleter>;

EvpContext NewMd5Context() {
  EvpContext context(EVP_MD_CTX_new());
  if (context == nullptr || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) {
    throw std::runtime_error("MD5 is not available");
  }
  return context;
}

std::string FinishMd5(EVP_MD_CTX* context) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context, digest, &length) != 1) throw std::runtime_error("MD5 failed");
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text(length * 2, '0');
  for (unsigned int i = 0; i < length; ++i) {
    text[2 * i] = kHex[digest[i] >> 4];
    text[2 * i + 1] = kHex[digest[i] & 0xF];
  }
  return text;
}

std::string ErrnoText(int error) { return std::error_code(error, std::generic_category()).message(); }

// Closes the descriptor when the owner forgets; `Close` reports the error of an explicit close.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : m_Fd(fd) {}
  ~FileDescriptor() {
    if (m_Fd >= 0) ::close(m_Fd);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return m_Fd; }
  bool valid() const { return m_Fd >= 0; }
  int Close() {
    const int fd = m_Fd;
    m_Fd = -1;
    return ::close(fd) == 0 ? 0 : errno;
  }

 private:
  int m_Fd;
};

std::mutex& FaultLock() {
  static std::mutex lock;
  return lock;
}
FileUtil::ReplaceFault& Fault() {
  static FileUtil::ReplaceFault fault;  // guarded by FaultLock()
  return fault;
}

bool FaultAllows(FileUtil::ReplaceStep step) {
  FileUtil::ReplaceFault fault;
  {
    std::lock_guard<std::mutex> guard(FaultLock());
    fault = Fault();
  }
  return !fault || fault(step);
}

}  // namespace

std::string FileUtil::PathCombine(std::string_view a, std::string_view b) {
  if (a.empty()) return std::string(b);
  if (b.empty()) return std::string(a);
  std::string joined;
  joined.reserve(a.size() + 1 + b.size());
  joined.append(a).append("/").append(b);
  return joined;
}

std::string FileUtil::PathCombine(std::string_view a, std::string_view b, std::string_view c) {
  return PathCombine(PathCombine(a, b), c);
}

bool FileUtil::CreateDirectory(const std::string& fileOrFolder) {
  fs::path folder(fileOrFolder);
  const std::string last = folder.filename().string();
  const std::size_t dot = last.rfind('.');
  // ".fetch" counts as an extension too, so such a folder is taken for a file name.
  if (dot != std::string::npos && dot + 1 < last.size()) folder = folder.parent_path();
  if (folder.empty()) return true;
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) {
    Log::LogError(fmt::format("CreateDirectory {} failed: {}", folder.string(), error.message()));
    return false;
  }
  if (!fs::is_directory(folder, error)) {
    Log::LogError(fmt::format("CreateDirectory {} failed: {}", folder.string(),
                              error ? error.message() : "not a folder"));
    return false;
  }
  return true;
}

bool FileUtil::DeleteDirectory(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(path, error);
  if (!fs::exists(status)) return true;
  if (!fs::is_directory(status)) {
    Log::LogError("DeleteDirectoryAndFiles: " + path + " is not a folder");
    return false;
  }
  // Read-only entries would stop the removal on systems where that matters; make the files
  // directly inside writable first, as the content folders are deleted whole.
  for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
    std::error_code ignored;
    if (it->is_regular_file(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_read | fs::perms::owner_write,
                      fs::perm_options::add, ignored);
    }
  }
  error.clear();
  fs::remove_all(path, error);
  if (error) {
    Log::LogError("DeleteDirectoryAndFiles: " + error.message());
    return false;
  }
  return true;
}

std::string FileUtil::StringMD5(std::string_view text) {
  EvpContext context = NewMd5Context();
  EVP_DigestUpdate(context.get(), text.data(), text.size());
  return FinishMd5(context.get());
}

std::string FileUtil::StringMD5(const std::string* text) {
  return text == nullptr ? std::string() : StringMD5(std::string_view(*text));
}

std::string FileUtil::GetMD5(std::istream* stream) {
  if (stream == nullptr) return {};
  EvpContext context = NewMd5Context();
  std::unique_ptr<char[]> buffer(new char[kHashBufferSize]);
  while (*stream) {
    stream->read(buffer.get(), static_cast<std::streamsize>(kHashBufferSize));
    const std::streamsize got = stream->gcount();
    if (got > 0) EVP_DigestUpdate(context.get(), buffer.get(), static_cast<std::size_t>(got));
  }
  return FinishMd5(context.get());
}

std::string FileUtil::GetMD5(const std::string& path) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) return {};
    Log::LogError(StringExtensions::FormatWith("Compute MD5 {0} Failed For {1}", path, ErrnoText(error)));
    return {};
  }
  try {
    ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    EvpContext context = NewMd5Context();
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[kHashBufferSize]);
    for (;;) {
      const ssize_t got = ::read(file.get(), buffer.get(), kHashBufferSize);
      if (got == 0) break;
      if (got < 0) {
        if (errno == EINTR) continue;
        throw std::system_error(errno, std::generic_category(), "read");
      }
      EVP_DigestUpdate(context.get(), buffer.get(), static_cast<std::size_t>(got));
    }
    return FinishMd5(context.get());
  } catch (const std::exception& e) {
    Log::LogError(StringExtensions::FormatWith("Compute MD5 {0} Failed For {1}", path, e.what()));
    return {};
  }
}

bool FileUtil::FileHasMD5(const std::string& path, std::string_view md5) {
  if (md5.empty()) return false;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  const std::string actual = GetMD5(path);
  return !actual.empty() && SameMD5(actual, md5);
}

bool FileUtil::SameMD5(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool FileUtil::IsMd5Text(std::string_view text) {
  if (text.size() != 32) return false;
  for (const char c : text) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
  }
  return true;
}

bool FileUtil::MoveFile(const std::string& source, const std::string& destination) {
  if (source == destination) return false;
  try {
    // Never replace an existing destination, even one that appears after a check.
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0) {
      return true;
    }
    const int error = errno;
    if (error == EINVAL || error == ENOSYS) {
      // The file system cannot refuse a replacement itself: check, then rename.
      if (fs::exists(destination)) {
        throw fs::filesystem_error("MoveFile", source, destination,
                                   std::make_error_code(std::errc::file_exists));
      }
      fs::rename(source, destination);
      return true;
    }
    if (error == EXDEV) {
      fs::copy_file(source, destination, fs::copy_options::none);
      fs::remove(source);
      return true;
    }
    throw fs::filesystem_error("MoveFile", source, destination, std::error_code(error, std::generic_category()));
  } catch (const std::exception& e) {
    Log::LogException(e);
    return false;
  }
}

FileUtil::ReplaceResult FileUtil::SafeReplace(const std::string& path, std::string_view content) {
  ReplaceResult result;
  // Folders are made the engine's way first: a name like "x.fetch" is a file, not a folder.
  if (!FaultAllows(ReplaceStep::CreateFolder)) {
    result.error = "injected fault";
    return result;
  }
  if (!CreateDirectory(path)) {
    result.error = "cannot create the folder";
    return result;
  }

  const std::string backup = path + ".bak";
  bool hadOld = false;
  platform::AtomicWriteOptions options;
  options.fault = [](platform::AtomicWriteStep step) {
    switch (step) {
      case platform::AtomicWriteStep::CreateFolder: return true;  // asked above
      case platform::AtomicWriteStep::WriteTemp: return FaultAllows(ReplaceStep::WriteTemp);
      case platform::AtomicWriteStep::SyncTemp: return FaultAllows(ReplaceStep::SyncTemp);
      case platform::AtomicWriteStep::BeforeRename: return FaultAllows(ReplaceStep::Backup);
      case platform::AtomicWriteStep::Rename: return FaultAllows(ReplaceStep::Rename);
      case platform::AtomicWriteStep::SyncFolder: return FaultAllows(ReplaceStep::SyncFolder);
    }
    return true;
  };
  // The backup is a copy, not a move: the old file stays in place until the rename swaps
  // the new one in atomically, so there is no moment without a complete file.
  options.beforeRename = [&](std::string& error) {
    std::error_code ec;
    hadOld = fs::exists(path, ec);
    if (!hadOld) return true;
    fs::copy_file(path, backup, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      ::unlink(backup.c_str());  // may be a partial copy; the old file is still in place
      error = ec.message();
      return false;
    }
    return true;
  };
  const platform::AtomicWriteResult written = platform::WriteFileAtomically(path, content, options);
  if (!written.ok) {
    result.error = written.error;
    switch (written.failedAt) {
      case platform::AtomicWriteStep::CreateFolder: result.failedAt = ReplaceStep::CreateFolder; break;
      case platform::AtomicWriteStep::WriteTemp: result.failedAt = ReplaceStep::WriteTemp; break;
      case platform::AtomicWriteStep::SyncTemp: result.failedAt = ReplaceStep::SyncTemp; break;
      case platform::AtomicWriteStep::BeforeRename: result.failedAt = ReplaceStep::Backup; break;
      case platform::AtomicWriteStep::Rename: result.failedAt = ReplaceStep::Rename; break;
      // After the rename: the backup is kept until the folder entry is known to be on disk.
      case platform::AtomicWriteStep::SyncFolder: result.failedAt = ReplaceStep::SyncFolder; return result;
    }
    if (hadOld) ::unlink(backup.c_str());  // the old file is still in place
    return result;
  }

  if (!FaultAllows(ReplaceStep::DeleteBackup)) {
    result.failedAt = ReplaceStep::DeleteBackup;
    result.error = "injected fault";
    return result;
  }
  if (::unlink(backup.c_str()) != 0 && errno != ENOENT) {
    result.failedAt = ReplaceStep::DeleteBackup;
    result.error = ErrnoText(errno);
    return result;
  }
  result.ok = true;
  return result;
}

FileUtil::ReadResult FileUtil::ReadFile(const std::string& path) { return platform::ReadWholeFile(path); }

FileUtil::ReadResult FileUtil::ReadWithBackup(const std::string& path) {
  ReadResult read = platform::ReadWholeFile(path);
  if (read.status != platform::FileReadStatus::Missing) return read;
  return platform::ReadWholeFile(path + ".bak");
}

void FileUtil::SetReplaceFaultForTest(ReplaceFault fault) {
  std::lock_guard<std::mutex> guard(FaultLock());
  Fault() = std::move(fault);
}

std::vector<std::string> StringExtensions::Split(std::string_view text, std::string_view separator,
                                                 SplitOptions options) {
  std::vector<std::string> pieces;
  auto add = [&](std::string_view piece) {
    if (options == SplitOptions::RemoveEmptyEntries && piece.empty()) return;
    pieces.emplace_back(piece);
  };
  if (separator.empty()) {
    add(text);
    return pieces;
  }
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      add(text.substr(start));
      return pieces;
    }
    add(text.substr(start, at - start));
    start = at + separator.size();
  }
}

std::vector<std::string> StringExtensions::Split(std::string_view text, char separator,
                                                 SplitOptions options) {
  return Split(text, std::string_view(&separator, 1), options);
}

}  // namespace fv
