#pragma once
// Packing a content folder in a test, as `fernvale pack content` does.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tools/pack_content.h"

namespace fv::test {

// Packs `content` as `version` into `out` (and the update tree `tree`, when given); a
// failed pack fails the test.
inline tools::PackedContent PackForTest(const std::filesystem::path& content, const std::string& version,
                                        const std::filesystem::path& out, const std::filesystem::path& tree = {}) {
  tools::PackContentParams params;
  params.contentFolder = content;
  params.outFolder = out;
  params.version = version;
  params.updateTree = tree;
  tools::PackedContent packed;
  std::string error;
  EXPECT_TRUE(tools::PackContent(params, packed, error)) << error;
  return packed;
}

}  // namespace fv::test
