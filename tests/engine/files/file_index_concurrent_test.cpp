// A big index is read in parts on several threads at once; what the parts share (the load's
// text and its handles, the version table) is only read or locked.
#include <gtest/gtest.h>

#include <string>

#include "engine/files/file_index.h"

namespace fv {
namespace {

TEST(FileIndicesConcurrent, PartsOfOneLoadShareOnlyWhatIsSafe) {
  std::string text;
  for (int i = 0; i < 8000; ++i) {
    const std::string n = std::to_string(i);
    text += "b/" + n + ".x\tH" + n + "\tM\t" + n + "\tart/" + n + ".png;art/" + n + "_b.png\tdep/" + std::to_string(i % 9) +
            ".x\t1." + std::to_string(i % 4) + ".0\n";
  }
  FileIndices index;
  index.LoadText(text);
  ASSERT_EQ(index.FileList().size(), 8000u);
  ResBundleIndices table;
  for (const BundleFileInfoPtr& entry : index.FileList()) table.BuildBoundFileInfo(entry);
  table.BuildAssetFromFile();
  EXPECT_EQ(table.BundleCount(), 8000);
  ASSERT_NE(table.GetAssetInfo("ART/7999_B.PNG"), nullptr);
  EXPECT_EQ(table.GetAssetInfo("ART/7999_B.PNG")->VirtualPath(), "b/7999.x");
  EXPECT_EQ(index.FileList()[4321]->Version()->ToString(), "1.1.0");
}

}  // namespace
}  // namespace fv
