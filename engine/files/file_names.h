#pragma once
// Names of content files. Index names come from the network, so every reader checks a
// name before it becomes a path or a URL, and stored names are made in one place.
//
// Any thread.

#include <optional>
#include <string>
#include <string_view>

#include "platform/assets/asset_path.h"

namespace fv {

// Longest name accepted from an index.
inline constexpr std::size_t kMaxContentNameLength = platform::kMaxAssetPathLength;

// The update's own files, relative to the persistent folder, and the staging folder of the
// in-game prefetch. No index entry may be stored on one of them (`IsUpdateOwnFile`).
inline constexpr const char* kVersionFileName = "Version/Version.bytes";
inline constexpr const char* kIndexFileName = "Version/FileIndex.bytes";
inline constexpr const char* kRemoteIndexFileName = "Version/FileIndex_Remote.bytes";
inline constexpr const char* kStagingFolderName = ".fetch";

// True when the stored name `stored` (relative, as `StoredFileName` makes it) is one of the
// update's own files above, or its ".tmp", ".bak", ".bak.tmp" or ".fetch" form, or lies in
// the staging folder. Letter case is ignored: some devices' file systems do.
bool IsUpdateOwnFile(std::string_view stored);

// A relative, "/"-separated name: not empty, at most `kMaxContentNameLength` bytes, no
// empty, "." or ".." segment (so no leading or trailing "/"), no backslash, colon, NUL
// or other control character. Index names become asset paths, so this is the asset-path
// rule (`platform::IsSafeAssetPath`).
bool IsSafeContentName(std::string_view name);

// A content hash: `[A-Za-z0-9]*` (empty allowed).
bool IsSafeContentHash(std::string_view hash);

// The stored name: "." and `contentHash` inserted before the last "." of the last path
// segment ("a/bin.x" + "H" gives "a/bin.H.x"; an empty hash gives "a/bin..x"). A last
// segment without "." gets ".hash" appended. Applied to a whole path or URL it works the
// same way, since only the last segment is looked at.
std::string StoredFileName(std::string_view name, std::string_view contentHash);

// `root` + "/" + `name` when `name` is a safe content name; nullopt otherwise. The result
// always stays below `root`.
std::optional<std::string> SafeJoinUnder(std::string_view root, std::string_view name);

}  // namespace fv
