#pragma once
// Asset paths: the names under which bundles and the built-in resources folder hold assets.
//
// An asset path is relative and "/"-separated ("assets/fernvale/bin/ui/main.bytes"). Paths
// compare without regard to ASCII case, so lookups go through `AssetPathKey`. Paths that
// come from a bundle or a content folder are outside input and pass `IsSafeAssetPath`
// before they name anything.

#include <cstddef>
#include <string>
#include <string_view>

namespace fv::platform {

// Longest accepted asset path or zip entry name, in bytes.
inline constexpr std::size_t kMaxAssetPathLength = 1024;

// True for a relative "/"-separated path with no empty, "." or ".." segment, no backslash,
// colon, NUL or control character, at most `kMaxAssetPathLength` bytes.
bool IsSafeAssetPath(std::string_view path);

// The lookup key of a path: ASCII letters lower-cased, everything else kept.
std::string AssetPathKey(std::string_view path);

// Case-insensitive (ASCII) equality of two paths.
bool AssetPathEquals(std::string_view a, std::string_view b);

// The extension of the last segment, lower-cased, with its dot (".bytes"); "" when none.
std::string AssetPathExtension(std::string_view path);

}  // namespace fv::platform
