/*
 * Moves, writes, lists, copies and deletes files and folders for the build tooling, without any
 * state between calls. Listing and copying both walk a tree recursively, handling a folder's files
 * before its subfolders; listing passes each file through the build filters, copying has only the
 * ".meta" switch. Some operations are handed on to QNCommUtil.
 */
#include "sdk_core/buildtools/file_util.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "platform/core/console.h"
#include "sdk_core/util/qn_comm_util.h"
#include "platform/io/file_io.h"

namespace fv::QNSDK::Plugin {

namespace fs = std::filesystem;

void FileUtil::MoveFile(const fs::path& oldFilePath, const fs::path& newFilePath, bool overwrite) {
  // The comparison is textual: two spellings of one file pass it, and copy_file then reports an
  // error before anything is deleted.
  if (!fs::is_regular_file(oldFilePath) || oldFilePath == newFilePath) return;
  if (newFilePath.has_parent_path()) fs::create_directories(newFilePath.parent_path());
  fs::copy_file(oldFilePath, newFilePath,
                overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none);
  // Deleting comes last, so a copy that throws leaves the source in place.
  fs::remove(oldFilePath);
}

bool FileUtil::CreateTextFile(const fs::path& path, std::string_view data) {
  return CreateFile(path, std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
}


bool FileUtil::CreateFile(const fs::path& path, std::span<const std::uint8_t> data) {
  if (path.empty()) return false;
  // Build folders are shared with other tools: the temporary file gets a fresh name.
  const platform::AtomicWriteResult written = platform::WriteFileAtomically(
      path.string(), std::string_view(reinterpret_cast<const char*>(data.data()), data.size()),
      platform::AtomicWriteOptions{.uniqueTemp = true});
  if (!written) {
    platform::Console::Error("File written fail: " + path.string() + "  ---:" + written.error);
    return false;
  }
  platform::Console::Info("File written: " + path.string());
  return true;
}

void FileUtil::CreateFile(const fs::path& path) { QNCommUtil::CreateFile(path); }

void FileUtil::RecursivePath(const fs::path& path, const BuildFilters* filter, std::vector<fs::path>& fileList) {
  std::error_code ec;
  // The error_code form makes a missing folder a quiet return; opening the iterator below can
  // still throw, for example on a folder without read permission.
  if (!fs::is_directory(path, ec)) return;
  std::vector<fs::path> files;
  std::vector<fs::path> folders;
  for (const fs::directory_entry& entry : fs::directory_iterator(path)) {
    if (entry.is_directory() && !entry.is_symlink()) {
      folders.push_back(entry.path());
    } else if (entry.is_regular_file()) {
      files.push_back(entry.path());
    }
  }
  // Directory iteration has no defined order; sorting makes the resulting list the same on each
  // run.
  std::sort(files.begin(), files.end());
  std::sort(folders.begin(), folders.end());
  for (const fs::path& file : files) {
    if (CanBuild(file.string(), filter)) fileList.push_back(file);
  }
  for (const fs::path& folder : folders) RecursivePath(folder, filter, fileList);
}

bool FileUtil::CanBuild(const std::string& filePath, const BuildFilters* filters) {
  // These are searched in the whole path, not just the file name, so a folder name holding "~"
  // shuts out all files below it.
  for (const char* never : {".meta", ".DS_Store", "~"}) {
    if (filePath.find(never) != std::string::npos) return false;
  }
  if (filters == nullptr || filters->empty()) return true;
  for (const auto& [fragment, extensions] : *filters) {
    if (filePath.find(fragment) == std::string::npos) continue;
    const std::string extension = fs::path(filePath).extension().string();
    // The first matching fragment is final. With {"lib", ".dll.so"}, "lib/a.so" is accepted
    // because ".so" occurs in the text, while "lib/a.txt" is refused even if a later entry would
    // take it.
    return !extension.empty() && extensions.find(extension) != std::string::npos;
  }
  return true;
}

void FileUtil::DeleteDirectory(const fs::path& path) {
  // symlink_status looks at the path itself, so a link to a folder does not count as a directory
  // and is left alone.
  if (fs::is_directory(fs::symlink_status(path))) fs::remove_all(path);
}

void FileUtil::DeleteEngineFolder(const fs::path& path, bool check) {
  if (path.empty()) return;
  if (check && !fs::is_directory(path)) return;
  if (!fs::is_directory(path)) {
    throw fs::filesystem_error("DeleteEngineFolder", path, std::make_error_code(std::errc::no_such_file_or_directory));
  }
  fs::remove(path);  // an error for a folder that is not empty
  fs::path meta = path;
  // += appends text without a separator: "Plugins/x" becomes "Plugins/x.meta", beside the folder.
  // It is reached only after the folder is gone, and failing to delete it is not reported.
  meta += ".meta";
  std::error_code ignored;
  fs::remove(meta, ignored);
}

void FileUtil::ClearFolder(const fs::path& path) { QNCommUtil::ClearFolder(path); }

void FileUtil::CopyFolder(const fs::path& srcDir, const fs::path& destDir, bool skipMeta) {
  if (srcDir.empty() || destDir.empty()) return;
  auto normal = [](const fs::path& p) {
    // weakly_canonical resolves links in the part that exists and accepts a destination not made
    // yet.
    fs::path n = fs::weakly_canonical(p).lexically_normal();
    return n.has_filename() ? n : n.parent_path();  // "/a/b/" compares as "/a/b"
  };
  const fs::path src = normal(srcDir);
  const fs::path dest = normal(destDir);
  // Compares whole path components. For source /a/b, destination /a/b/c uses up the source and is
  // refused; /a/bc differs at the second name and is allowed, which a plain text prefix test would
  // get wrong.
  const auto [srcEnd, destAt] = std::mismatch(src.begin(), src.end(), dest.begin(), dest.end());
  if (srcEnd == src.end()) {
    throw std::invalid_argument("CopyFolder: \"" + destDir.string() + "\" lies inside \"" + srcDir.string() + "\"");
  }
  // Made before the listing, so empty source folders appear in the copy too.
  fs::create_directories(destDir);
  std::vector<fs::path> folders;
  for (const fs::directory_entry& entry : fs::directory_iterator(srcDir)) {
    if (entry.is_directory()) {
      if (!entry.is_symlink()) folders.push_back(entry.path());
      continue;
    }
    const std::string name = entry.path().filename().string();
    if (skipMeta && name.ends_with(".meta")) continue;
    fs::copy_file(entry.path(), destDir / name, fs::copy_options::overwrite_existing);
  }
  for (const fs::path& folder : folders) CopyFolder(folder, destDir / folder.filename(), skipMeta);
}

bool FileUtil::IsEmptyFolder(const fs::path& path) { return QNCommUtil::IsEmptyFolder(path); }

}  // namespace fv::QNSDK::Plugin
