#pragma once
// File reading shared by bundles and the resources folder. Internal to platform/assets.
// Any thread.

#include <cstddef>
#include <string>

namespace fv::platform {

// Reads the whole file at `path` into `out`. False with `error` when it cannot be opened
// or read, is not a regular file, or is larger than `maxBytes`.
[[nodiscard]] bool ReadWholeFile(const std::string& path, std::size_t maxBytes, std::string& out,
                                 std::string& error);

}  // namespace fv::platform
