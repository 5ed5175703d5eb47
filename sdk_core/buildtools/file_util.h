#pragma once
// File and folder helpers of the SDK's build tooling (copying SDK files into a project).
// Nothing in the running game calls them. File system errors reach the caller as
// std::filesystem::filesystem_error, except where a result says otherwise.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fv::QNSDK::Plugin {

class FileUtil {
 public:
  // Path fragment to accepted extensions (".dll.so"), walked in order.
  using BuildFilters = std::vector<std::pair<std::string, std::string>>;

  // Nothing when the source is missing or the paths are equal; else makes the target's
  // folder, copies (replacing an existing target only with `overwrite`, otherwise an
  // existing target is an error) and deletes the source.
  static void MoveFile(const std::filesystem::path& oldFilePath, const std::filesystem::path& newFilePath,
                       bool overwrite);
  // `CreateFile(path, UTF-8 bytes of data)`.
  static bool CreateTextFile(const std::filesystem::path& path, std::string_view data);
  // Writes the bytes to a temporary file beside `path` and renames it into place, so a
  // failure never leaves a half-written file. Logs "File written: <path>" and returns true;
  // on failure logs "File written fail: <path>  ---:<error>" and returns false. False for
  // an empty path.
  static bool CreateFile(const std::filesystem::path& path, std::span<const std::uint8_t> data);
  // An empty file (and its folder) only when no file exists there.
  static void CreateFile(const std::filesystem::path& path);
  // Appends every file under `path` that `CanBuild` accepts: a folder's files (by name)
  // before its subfolders, depth first; nothing for a missing folder. Links to folders are
  // not followed.
  static void RecursivePath(const std::filesystem::path& path, const BuildFilters* filter,
                            std::vector<std::filesystem::path>& fileList);
  // Never a path holding ".meta", ".DS_Store" or "~"; without filters every other file;
  // else the first fragment found in the path decides (the file's extension, not empty,
  // must occur in that entry's text); a path that holds no fragment is built.
  static bool CanBuild(const std::string& filePath, const BuildFilters* filters);
  // The folder with all its contents, when it exists.
  static void DeleteDirectory(const std::filesystem::path& path);
  // For a non-empty path, when `check` is false or the folder exists: deletes the folder
  // (an error unless empty) and then the file "<path>.meta".
  static void DeleteEngineFolder(const std::filesystem::path& path, bool check);
  // See QNCommUtil::ClearFolder.
  static void ClearFolder(const std::filesystem::path& path);
  // Copies every file (replacing existing ones; names ending ".meta" left out with
  // `skipMeta`), then each subfolder likewise. Nothing when either path is empty. Throws
  // std::invalid_argument when `destDir` is `srcDir` or lies inside it (the copy would
  // never end). Links to folders are not followed.
  static void CopyFolder(const std::filesystem::path& srcDir, const std::filesystem::path& destDir, bool skipMeta);
  // See QNCommUtil::IsEmptyFolder.
  static bool IsEmptyFolder(const std::filesystem::path& path);
};

}  // namespace fv::QNSDK::Plugin
