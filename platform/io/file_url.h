#pragma once
// file:// URLs of the framework's reads of shipped and downloaded files.
//
// Accepted forms: "file:///abs/path", "file://localhost/abs/path" and the four-slash form
// "file:////abs/path" that joining "file://" with an absolute path produces (any run of
// slashes after "file://" stands for the root). %XX escapes are decoded. Refused: an empty
// path, a relative path or another host ("file://server/share"), an escape of NUL, or a
// malformed escape. Safe from any thread.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace fv::platform {

class FileUrl {
 public:
  // True when `url` begins with "file:" (any case).
  static bool IsFileUrl(std::string_view url);
  // The local path of a file URL, or nothing (with the reason in `error` when given).
  static std::optional<std::filesystem::path> ToPath(std::string_view url, std::string* error = nullptr);
};

}  // namespace fv::platform
