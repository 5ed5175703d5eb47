/*
 * Turns a file URL into a local path, or refuses it with a reason. The prefix and host are
 * stripped first, then leading slashes are folded into one, and only then are the escapes decoded.
 * Nothing here touches the disk, so a returned path need not exist.
 */
#include "platform/io/file_url.h"

#include <cctype>

namespace fv::platform {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Fail(std::string* error, const char* text) {
  if (error != nullptr) *error = text;
  return false;
}

// The prefix must be given in lower case, as only the text is folded. The cast matters because
// tolower is undefined for negative char values.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

// Looser than ToPath: "file:x" is a file URL here, yet ToPath refuses it for lacking the two
// slashes.
bool FileUrl::IsFileUrl(std::string_view url) { return StartsWithNoCase(url, "file:"); }

std::optional<std::filesystem::path> FileUrl::ToPath(std::string_view url, std::string* error) {
  if (!StartsWithNoCase(url, "file://")) {
    Fail(error, "Invalid file URL: must begin with file://");
    return std::nullopt;
  }
  if (url.find('\0') != std::string_view::npos) {
    Fail(error, "Invalid file URL: NUL in path");
    return std::nullopt;
  }
  std::string_view rest = url.substr(7);
  // Drops the nine letters of the host but keeps the slash, which becomes the root of the path.
  if (StartsWithNoCase(rest, "localhost/")) rest.remove_prefix(9);
  if (rest.empty() || rest.front() != '/') {
    Fail(error, rest.empty() ? "Invalid file URL: empty path" : "Invalid file URL: not an absolute local path");
    return std::nullopt;
  }
  // "file:////abs" (the scheme joined with an absolute path) means "/abs".
  while (rest.size() > 1 && rest[1] == '/') rest.remove_prefix(1);
  std::string path;
  path.reserve(rest.size());
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '%') {
      path += rest[i];
      continue;
    }
    // Both digits must lie inside the text, so a trailing "%4" is malformed. "%41" gives 4 * 16 +
    // 1 = 65, the letter A.
    const int hi = i + 2 < rest.size() ? HexValue(rest[i + 1]) : -1;
    const int lo = i + 2 < rest.size() ? HexValue(rest[i + 2]) : -1;
    if (hi < 0 || lo < 0) {
      Fail(error, "Invalid file URL: malformed escape");
      return std::nullopt;
    }
    const char c = static_cast<char>(hi * 16 + lo);
    if (c == '\0') {
      Fail(error, "Invalid file URL: NUL in path");
      return std::nullopt;
    }
    path += c;
    i += 2;
  }
  if (path.size() <= 1) {
    Fail(error, "Invalid file URL: empty path");
    return std::nullopt;
  }
  return std::filesystem::path(path);
}

}  // namespace fv::platform
