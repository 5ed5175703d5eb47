/*
 * Checks the path rules for assets through two tables of examples: which paths are accepted at
 * all, and how accepted ones are folded, compared and split into name, extension and type.
 */
#include "platform/assets/asset_path.h"

#include <gtest/gtest.h>

#include "platform/assets/asset_types.h"

namespace fv::platform {
namespace {

// Only relative, clean, "/"-separated paths may name an asset or a zip entry.
TEST(AssetPath, RefusesPathsThatCouldLeaveTheirRoot) {
  struct Row {
    std::string path;
    bool safe;
  };
  // Dots are refused only as a whole segment, so "..a/b.." passes while "a/../b" does not. The
  // string with a zero byte needs its explicit length 3, or it would end after "a". The last two
  // rows sit on either side of the length limit.
  const std::vector<Row> rows = {
      {"assets/fernvale/bin/ui/main.bytes", true},
      {"a", true},
      {"prefab/spriteatlas/Ui Main.x", true},
      {"..a/b..", true},
      {"", false},
      {"/abs", false},
      {"a/", false},
      {"a//b", false},
      {"./a", false},
      {"a/../b", false},
      {"..", false},
      {"a\\b", false},
      {"c:/x", false},
      {std::string("a\0b", 3), false},
      {"a\nb", false},
      {"a\x7f", false},
      {std::string(kMaxAssetPathLength, 'a'), true},
      {std::string(kMaxAssetPathLength + 1, 'a'), false},
  };
  for (const Row& row : rows) {
    // Cut to 40 characters so the longest rows do not flood the trace.
    SCOPED_TRACE(row.path.substr(0, 40));
    EXPECT_EQ(IsSafeAssetPath(row.path), row.safe);
  }
}

// Keys and comparisons fold ASCII case only; extensions and names come from the last segment.
TEST(AssetPath, CaseFoldingNamesAndExtensions) {
  EXPECT_EQ(AssetPathKey("Assets/FernVale/UI.Bytes"), "assets/fernvale/ui.bytes");
  // "Ä" is the same in both spellings; only the ASCII letters around it differ.
  EXPECT_TRUE(AssetPathEquals("Assets/Ä.x", "assets/Ä.X"));
  EXPECT_FALSE(AssetPathEquals("a.x", "a.xx"));
  // The dot in the folder "a.b" is not taken for an extension, as the next line shows.
  EXPECT_EQ(AssetPathExtension("a.b/Main.BYTES"), ".bytes");
  EXPECT_EQ(AssetPathExtension("a.b/Main"), "");
  EXPECT_EQ(AssetPathExtension(".hidden"), "");
  EXPECT_EQ(AssetNameForPath("ui/Main.prefab"), "Main");
  EXPECT_EQ(AssetNameForPath("Version/AppVersion"), "AppVersion");
  EXPECT_EQ(AssetTypes::ForPath("x/Y.ASSET").name, "settings");
  EXPECT_EQ(AssetTypes::ForPath("x/y.lua").name, "text");
}

}  // namespace
}  // namespace fv::platform
